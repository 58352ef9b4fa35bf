// The spawners of the appearance effects and the dispatch of their kinds.
#include "class/c_pause.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "game/effect/fx13_world.h"

namespace {

using namespace fx13;

// Creates the appearance effects and sends each update to the step for its kind. The gate and its
// scan go through fx13_main, while the motes and the pillar have their own update routine
// installed on the instance. The spawners fill the fields that the first step or the set-up reads.
constexpr uint32_t kEventRuns = 0x40000000;
constexpr uint32_t kCategoryEvent = 0x10000002;
constexpr uint32_t kCategoryPlain = 0x40000;
constexpr uint32_t kPillarCategory = 1;
constexpr EffectId kMotesEmitter = 0x00FF0000;
constexpr EffectId kGate = 0x010D0004;
// The same id as kMotesEmitter: the two effects differ only by the update routine installed after
// creation, so leaving that out would make them indistinguishable.
constexpr EffectId kPillarPlain = 0x00FF0000;
constexpr EffectId kPillarTextured = 0x00FF0023;

bool em28(uint8_t kind) { return kind == 0x28 || kind == 0x33; }

}  // namespace

// Answers 1 only for a null object; a failed creation still answers 0. The kinds accepted by em28
// get the motes, and the size arguments are not used for them.
int32_t fx13_spawn_on_enemy(GameObject* object, int32_t lying_flat, float height, float width,
                            float depth) {
  if (!object) return 1;
  const uint32_t category = (state_word_a() & kEventRuns) ? kCategoryEvent : kCategoryPlain;
  const Fx13Owner o = fx13_owner(emu::to_addr(object));
  if (em28(o.kind)) {
    if (EffectInstance* e = effect_create(kMotesEmitter, category)) {
      e->owner = object;
      e->update = effect_routine_id(fx13_motes_main);
    }
    return 0;
  }
  EffectInstance* e = effect_create(kGate, category);
  if (!e) return 0;
  GateFields& g = fields<GateFields>(e);
  g.height = height;
  g.width = width;
  e->owner = object;
  g.depth = depth;
  g.lying_flat = lying_flat;
  // Runs last, because it reads the owner, the depth and lying_flat to place the gate.
  fx13_gate_init(e);
  return 0;
}

int32_t fx14_spawn_custom(const Vec4* position, uint8_t steps, float radius) {
  // The textured pillar is chosen only when its bank's data is found; otherwise the plain one is
  // made. Its id ends in 0x23, the low byte that set_up compares with kPillarBank.
  const bool textured = effect_data_find(effect_key(kPillarBank, 0)) != nullptr;
  EffectInstance* e = effect_create(textured ? kPillarTextured : kPillarPlain, kPillarCategory);
  if (!e) return 0;
  e->update = effect_routine_id(fx_pillar_main);
  PillarFields& p = fields<PillarFields>(e);
  // The pillar passes this mode on to its motes, which start moving only in mode 2.
  p.mode = 2;
  p.options = kPillarRects;
  p.tall = 0;
  p.colour_index = 0;
  p.no_ring = 0;
  p.radius = radius;
  p.steps = steps;
  e->position = *position;
  return 1;
}

void fx13_main(EffectInstance* e) {
  // The kind is the top byte of the id: 0x000D0002 is the scan, 0x010D0004 the gate.
  switch (kind_of(e)) {
    case 0:
      fx13_scan_step(e);
      break;
    case 1:
      fx13_gate_step(e);
      break;
    default:
      break;
  }
}

void fx13_motes_main(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      fx13_motes_emit(e);
      break;
    case 1:
      fx13_mote_step(e);
      break;
    default:
      break;
  }
}

void fx_pillar_main(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      fx_pillar_step(e);
      break;
    case 1:
      fx_pillar_mote_step(e);
      break;
    case 2:
      fx_pillar_ring_step(e);
      break;
    default:
      break;
  }
}
