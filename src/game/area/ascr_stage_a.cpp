/*
 * Shared steps for area events: shifting the player and accompanying objects by one offset,
 * spawning described effects, and switching a water grid's drawing. The landing functions keep
 * their progress in the caller's controller state, so repeated calls continue from its step. The
 * effect functions spawn from the copy that ascr8_description returns, not from the caller's list.
 */
#include "game/area/ascr_stage_a.h"

#include <vector>

#include "emu/memory/console_memory.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_stage8.h"
#include "game/area_control/area_control.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/stage/water.h"

namespace {
constexpr uint8_t kCompanionClass = 1, kCompanionKind = 0;
constexpr uint8_t kCarrierClass = 5, kCarrierKind = 0x99;
constexpr uint32_t kEventEffects = 2;
constexpr uint16_t kPlayerPreroll = 120;
constexpr uint16_t kResetFrame = 2;

// Accepts null, so ascra_carry can pass on a lookup's result unchecked.
void move(GameObject* o, float dx, float dz) {
  if (!o) return;
  o->position.x += dx;
  o->position.z += dz;
}
}  // namespace

// Ours: what the kind-30 object reads is its own.
const uint8_t kAscraHookPoint[kHookPointBytes] = {};

void ascra_carry(float dx, float dz, bool carrier) {
  move(&game_player(), dx, dz);
  move(obj_find_numbered(kCompanionClass, kCompanionKind, 0, 0), dx, dz);
  if (carrier) move(obj_find_numbered(kCarrierClass, kCarrierKind, 0, 0), dx, dz);
}

void ascra_landing(ControllerState* state, float dx, float dz, bool reset) {
  if (state->step == 0) {
    state->word = progress().event_frame;
    state->step = 1;
  }
  // Depends on the event frame alone, so it still resets at frame 2 once the step has passed 1.
  if (reset && progress().event_frame == kResetFrame) pl_physics_reset(&game_player(), 1);
  // Step 0 has become 1 by here, so the first call carries too; a step above 1 ends the carrying.
  if (state->step <= 1) ascra_carry(dx, dz, false);
}

void ascra_landing_cut(ControllerState* state, const AreaCameraCut& cut) {
  if (state->step != 0) return;
  ascr_camera_control(state, cut);
  pl_physics_reset(&game_player(), 1);
}

void ascra_emitters_spawn(const EffectDescription* list, size_t count, uint8_t kind,
                          uint32_t category, EffectRoutine update, AscraPlace place,
                          const Vec4* point) {
  const EffectDescription* copy = ascr8_description(list, count, 0);
  if (!copy) return;
  for (size_t i = 0; i < count; ++i) {
    const EffectDescription* d = copy + i;
    // Bank 4, entry 0 and kind 1 pack to 0x01ff0004.
    const uint32_t id =
        uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16 | uint32_t(kind) << 24;
    EffectInstance* e = effect_create(id, category);
    if (!e) continue;
    e->update = effect_routine_id(update);
    fx03_init_emitter(e, d);
    // Runs after the emitter is initialised, so that the initialisation cannot overwrite what the
    // callback sets.
    if (place) place(e, point);
  }
}

void ascra_player_emitters(const EffectDescription* list, size_t count, const Vec4& reference) {
  const EffectDescription* copy = ascr8_description(list, count, 0);
  std::vector<emu::cptr<EffectDescription>> pointers;
  if (copy)
    for (size_t i = 0; i < count; ++i)
      pointers.emplace_back(const_cast<EffectDescription*>(copy + i));
  // No count is passed on, so this null marks the end; without a copy it is the only entry.
  pointers.emplace_back(nullptr);
  fx11_spawn_desc_list(&game_player(), pointers.data(), &reference, kPlayerPreroll);
}

void ascra_event_descs(const EffectDescription* list, size_t count, uint32_t first, uint32_t last) {
  const EffectDescription* copy = ascr8_description(list, count, 0);
  if (!copy) return;
  // The range includes last and is cut at count: with 5 descriptions, 3 to 9 spawns only 3 and 4.
  for (uint32_t n = first; n <= last && n < count; ++n)
    fx03_spawn_from_desc(copy + n, kEventEffects);
}

// The draw-enable word is the one the set-up sets once the grid is laid out: it is given back
// only to a grid that was laid out.
void ascra_water_drawn(WaterSurface* list, bool drawn) {
  // Only the entry pointed at is switched, and one of kind 0 keeps its ready word.
  if (!list || list->kind == 0) return;
  list->grid.ready = drawn && list->grid.cells != 0 ? 1 : 0;
}
