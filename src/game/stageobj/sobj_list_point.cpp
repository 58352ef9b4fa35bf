// The list-screen point (class-5 kind 0x28): a solid standing figure with a glow above it and a
// map trigger around it that opens the list screen. A game flag chosen by its number switches
// the trigger and the glow off for good (read at set-up only).
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/effect/color_cycle.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "game/stageobj/list_point_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/trigger/triggers.h"

namespace {

constexpr uint32_t kModelUnlit = 0x4;
constexpr uint32_t kNoFloor = 0x1, kNoWallPush = 0x2;
// Starting size of the body. body_of then replaces top and bottom with the probe values 170 and
// -200, so the radius alone stays in force.
constexpr float kBodyRadius = 40.0f, kBodyTop = 150.0f, kBodyBottom = -50.0f;
constexpr float kProbeTop = 170.0f, kProbeBottom = -200.0f;
constexpr uint32_t kBodyMask = 0x1f001100;
constexpr uint32_t kSphereBits = 0x46;
constexpr int32_t kListTrigger = 16;
// This number means the point is always switched off, without a flag.
constexpr uint8_t kNoPoint = 3;
constexpr uint32_t kSwitchOff[3] = {331, 352, 1580};
constexpr float kGlowRaise = 157.0f;
constexpr uint32_t kGlowCategory = 1;
constexpr uint8_t kEmitterKind = 1;

struct Region {
  // A square of 240 by 240 units at height 0, centred on the origin of its coordinates.
  Vec4 corners[4];
};
SobjConsoleCopy<Region> g_region{
    Region{{{-120, 0, -120, 1}, {120, 0, -120, 1}, {120, 0, 120, 1}, {-120, 0, 120, 1}}}};

// The two glow emitters; their other fields are the effect data's.
EffectDescription emitter(uint8_t bank, uint32_t colour) {
  // Zeroing the description first gives every field not named below a definite value.
  EffectDescription d{};
  d.bank = bank;
  d.entry = 0;
  d.kind = kEmitterKind;
  d.colour = colour;
  return d;
}
SobjConsoleCopy<EffectDescription> g_glow_a{emitter(5, 0x73838383)};
SobjConsoleCopy<EffectDescription> g_glow_b{emitter(2, 0x0b0b0b0b)};

struct CycleTable {
  // fx03's colour cycle is given a pointer to this array, so the table has to outlive the effect.
  // That is why it sits in a global.
  uint32_t rgb[kListPointCycleEntries];
};
SobjConsoleCopy<CycleTable> g_cycle{
    CycleTable{{0xbf205f, 0xce2c4f, 0xde3840, 0xee4431, 0xfe5122, 0xee5f19, 0xde6d11, 0xce7b08,
                0xbf8a00, 0xb39310, 0xa79c20, 0x9ba530, 0x90af40, 0x7fab5c, 0x6fa878, 0x5fa494,
                0x4fa1b0, 0x5296b3, 0x558cb7, 0x5882bb, 0x5b78bf, 0x586dc3, 0x5563c7, 0x5259cb,
                0x4f4fcf, 0x5747c5, 0x5f3fbb, 0x6737b1, 0x6f2fa7, 0x832b95, 0x972783, 0xab2371}}};
// Delay 1, 32 entries, running, not looping.
constexpr uint8_t kCycleFlags = 0x71;

// Numbers 0 to 2 follow their flag in kSwitchOff and 3 is always off. Numbers above 3 have no flag
// and stay on.
bool switched_off(const GameObject* o) {
  if (o->number == kNoPoint) return true;
  return o->number < 3 && game_flag_test(kSwitchOff[o->number]);
}

// The collision body lives in the object's extra work. The descriptor's size is checked first, so
// a kind with too little room gets no body and no write past its end.
void body_of(GameObject* o) {
  const ObjectDescriptor* row = obj_descriptor_find(o->class_id, o->kind);
  if (row == nullptr || row->extra_size < sizeof(CollisionBody) || !o->extra_work) return;
  auto* body = reinterpret_cast<CollisionBody*>(o->extra_work.get());
  collision_body_init(body, kBodyRadius, kBodyTop, kBodyBottom, &o->position);
  // These come after collision_body_init, which is given the smaller height range and would
  // otherwise decide it.
  body->top = kProbeTop;
  body->bottom = kProbeBottom;
  collision_radius_change(body, 1, kBodyRadius);
  collision_set_mask(body, kBodyMask);
  static_cast<ActorObject*>(o)->body = body;
}

// The effect id is packed from the description: kind 1 becomes 0x11 in the top byte, then 0x03,
// the entry and the bank. Bank 5 with entry 0 gives 0x11030005.
EffectInstance* glow(GameObject* o, const EffectDescription* d) {
  if (d == nullptr) return nullptr;
  const EffectId id =
      uint32_t(d->kind + 16) << 24 | 0x03u << 16 | uint32_t(d->entry) << 8 | d->bank;
  EffectInstance* e = effect_create(id, kGlowCategory);
  if (e == nullptr) return nullptr;
  fx03_init_emitter(e, d);
  e->position = Vec4{o->position.x, o->position.y + kGlowRaise, o->position.z, 1.0f};
  return e;
}

// Everything is done at set-up, as the kind has no main routine. The order matters: the body and
// sphere come before the switch test, so a switched-off point still stands there solid.
void init_28(GameObject* o) {
  sobj_standard_init(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  sobj_model_flag(o, kModelUnlit, false);
  static_cast<ActorObject*>(o)->actor_flag_word &= ~(kNoFloor | kNoWallPush);
  body_of(o);
  Vec4 size{50, 200, 0, 0};
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags |= kSphereBits;
  if (switched_off(o)) return;
  // The region is tested first, so no trigger is added without corners to attach. The glows below
  // are made even if the trigger fails.
  if (Region* r = g_region.get();
      r != nullptr && trigger_add(&g_MapTriggers, o, 0, 0, 0) != nullptr)
    trigger_attach(kListTrigger, o, emu::to_addr(r->corners), 0);
  glow(o, g_glow_a.get());
  // Only the second glow changes colour. A non-null effect also proves that g_glow_b has its
  // description, which the colour line below relies on.
  if (EffectInstance* e = glow(o, g_glow_b.get())) {
    CycleTable* t = g_cycle.get();
    auto& w = fx03::work<fx03::EmitterWork>(e);
    w.cycle = ColorCycle{kCycleFlags, 1, 1, 0, t != nullptr ? t->rgb : nullptr};
    // The alpha byte comes from the description and the rest from the first cycle entry,
    // 0x0bbf205f in all, so the glow starts on the cycle's first colour.
    e->colour = (g_glow_b.get()->colour & 0xff000000u) | (t != nullptr ? t->rgb[0] : 0);
  }
}

}  // namespace

// The null stands for the main routine: after init_28 the point has no update of its own here.
void sobj5_28_run(GameObject* o) { sobj_kind_run(o, init_28, nullptr); }
