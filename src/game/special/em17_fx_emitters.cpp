// em17's emitters: eight constant descriptions of family 3's emitter form, the emitter's set-up
// and its emission states, the children turned against the owner's facing, and the eight kinds
// that bind an emitter to a joint, a point or a grid point.
#include <cstddef>

#include "class/c_model.h"
#include "game/effect/fx03_desc_write.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx03_internal.h"
#include "game/effect2/effect2_descs.h"
#include "game/flow/progress.h"
#include "game/special/em17_fx_internal.h"
#include "sdk/vu0_math.h"

namespace em17fx {

namespace {

// The emitter's parameters are family 3's emitter work: the colour binding and the children's
// initialisers read them there.
static_assert(offsetof(Em17FxEmitterParams, desc) == offsetof(fx03::EmitterWork, desc));
static_assert(offsetof(Em17FxEmitterParams, wait) == offsetof(fx03::EmitterWork, phase_frames));
static_assert(offsetof(Em17FxEmitterParams, interval) ==
              offsetof(fx03::EmitterWork, interval_left));
static_assert(offsetof(Em17FxEmitterParams, colour_cursor) == offsetof(fx03::EmitterWork, cycle));
static_assert(offsetof(Em17FxEmitterParams, emitted) == offsetof(fx03::EmitterWork, emitted));
static_assert(offsetof(Em17FxEmitterParams, keep_position) ==
              offsetof(fx03::EmitterWork, keep_position));

// A packed random range: base plus n random bits.
constexpr uint16_t range(uint16_t base, uint16_t n = 0) { return uint16_t(base | n << 12); }

struct Record {
  uint8_t number, list, blend;
  uint32_t colour;
  uint16_t scale, rotation;
  uint8_t scale_bits, rotation_bits;
  int16_t depth;
  uint16_t emit_count, emit_time, pause_time;
  uint16_t fade_in, hold, fade_out, child_a, child_b;
  float spread[3];
  uint16_t pitch, yaw;
  float speed, speed_random, accel, accel_random, gravity, gravity_random;
};

constexpr Record kRecords[] = {
    {1,
     3,
     0,
     0x151f1f1f,
     0,
     68,
     8,
     12,
     0,
     0,
     0,
     0,
     range(11, 1),
     range(8, 2),
     range(8, 3),
     9,
     4,
     {11, 22, 12},
     3072,
     0,
     -0.10000043f,
     -1.4999994f,
     0,
     0,
     0,
     0},
    {3,   3,         0,    0x1b1b1b1b, 19,           68,           8,           12,
     -20, 0,         0,    0,          range(46, 3), range(8, 1),  range(8, 4), 2,
     1,   {0, 0, 0}, 3072, 0,          -0.79999983f, -0.19999999f, 0,           0,
     0,   0},
    {4,
     3,
     0,
     0x1f1f1f1f,
     192,
     3,
     4,
     12,
     0,
     0,
     0,
     0,
     range(56, 5),
     range(8, 3),
     range(8, 2),
     5,
     1,
     {0, 0, 0},
     range(3072, 10),
     range(0, 12),
     2.2999983f,
     0,
     0,
     0,
     0,
     0},
    {5,         6,    0, 0x2f2f2f2f,      0, 0, 1, 0, 0, 0, 0, 0, 0, 8, 16, 79, 0,
     {0, 0, 0}, 3072, 0, -1.6838312e-06f, 0, 0, 0, 0, 0},
    {7,
     17,
     1,
     0x3a283135,
     1,
     4,
     5,
     12,
     0,
     0,
     range(20, 1),
     17,
     range(18, 1),
     range(34, 1),
     29,
     3,
     6,
     {0, 0, 0},
     3072,
     0,
     -12.899995f,
     0.39999998f,
     0,
     0,
     -0.100000076f,
     -0.0999993f},
    {8,
     3,
     1,
     0x2c242829,
     0,
     2,
     9,
     12,
     0,
     0,
     0,
     range(1, 1),
     range(5, 1),
     range(21, 4),
     range(15, 2),
     6,
     2,
     {0, 0, 0},
     4016,
     range(0, 9),
     2.5999994f,
     0.2f,
     0,
     0.1f,
     0.1f,
     -0.099998094f},
    {9,
     4,
     1,
     0x1c222627,
     190,
     2,
     1,
     12,
     0,
     3,
     12,
     176,
     range(11, 2),
     range(24, 3),
     range(88, 6),
     range(6, 3),
     3,
     {30, 10, 30},
     3072,
     0,
     0.09999987f,
     1.3999996f,
     0,
     0,
     0,
     0},
    {10, 4,  1, 0x1e6f6f6f, 190,         33,   1, 11,         0,           0, 2, 11,    17,
     23, 23, 8, 11,         {30, 0, 30}, 1376, 0, 4.4000006f, 0.09999986f, 0, 0, -0.1f, 0},
};
constexpr size_t kRecordCount = sizeof(kRecords) / sizeof(kRecords[0]);

constexpr EffectDescription build(const Record& r) {
  using namespace fx03;
  EffectDescription d{};
  d.bank = kBankEmitter;
  d.entry = 0;
  d.kind = 1;
  d.pad3 = r.list;
  d.flags = 0x0800;
  d.blend = r.blend;
  d.palette = 0;
  d.colour = r.colour;
  put8(d, kListMin, r.list);
  put8(d, kListMax, r.list);
  put16(d, kScaleBase, r.scale);
  put16(d, kSpinBase, r.rotation);
  put8(d, kScaleBits, r.scale_bits);
  put8(d, kSpinBits, r.rotation_bits);
  put16(d, kDepth, uint16_t(r.depth));
  put8(d, kDrawKind, kDrawSprite);
  put16(d, kBurst, r.emit_count);
  put8(d, 52, 1);
  put16(d, kEmitterColor, 0x0100);
  put16(d, kDuration, r.emit_time);
  put16(d, kDelay, r.pause_time);
  put16(d, kFadeIn, r.fade_in);
  put16(d, kHold, r.hold);
  put16(d, kFadeOut, r.fade_out);
  put16(d, kScaleSpeed, r.child_a);
  put16(d, kSpinSpeed, r.child_b);
  putf(d, kSpreadX, r.spread[0]);
  putf(d, kSpreadY, r.spread[1]);
  putf(d, kSpreadZ, r.spread[2]);
  put16(d, kAngleX, r.pitch);
  put16(d, kAngleY, r.yaw);
  putf(d, kSpeedBase, r.speed);
  putf(d, kSpeedRange, r.speed_random);
  putf(d, kPushBase, r.accel);
  putf(d, kPushRange, r.accel_random);
  putf(d, kFallBase, r.gravity);
  putf(d, kFallRange, r.gravity_random);
  return d;
}

struct Table {
  EffectDescription d[kRecordCount];
};
constexpr Table make_table() {
  Table t{};
  for (size_t i = 0; i < kRecordCount; ++i) t.d[i] = build(kRecords[i]);
  return t;
}
constexpr Table kDescriptions = make_table();

// Children of one emission, by how they are initialised.
enum class Turn { kNone, kHalf, kByVariant };

// The turns of the body emitters by joint-list position.
constexpr int32_t turn_by_variant(uint8_t variant) {
  return variant == 18 ? 1024 : variant == 23 ? 3072 : 1;
}

template <Turn T>
void children(EffectInstance* e, int32_t count, fx03::Rand) {
  const uint32_t id = (e->id & 0xffffu) | 0x30030000u;
  for (int32_t i = 0; i < count; ++i) {
    EffectInstance* c = effect_create(id, e->category);
    if (c == nullptr) continue;
    if constexpr (T == Turn::kNone)
      fx03_init_child_event(c, e);
    else if constexpr (T == Turn::kHalf)
      init_child_turned(e->owner.get(), e, c, 2048);
    else
      init_child_turned(e->owner.get(), e, c, turn_by_variant(em17fx_variant(e)));
  }
}

template <Turn T>
void step_with(EffectInstance* e) {
  auto* p = em17fx_params<Em17FxEmitterParams>(e);
  if (em17fx_sub(e) == fx03::kEmitEnded) {
    end(e);
    return;
  }
  const auto* d = fx03::desc_of(p->desc);
  if (d == nullptr) return;
  uint16_t& wait = reinterpret_cast<uint16_t&>(p->wait);
  uint16_t& interval = reinterpret_cast<uint16_t&>(p->interval);
  static constexpr fx03::Emission kFields{fx03::kDelay, fx03::kDuration, fx03::kInterval,
                                          fx03::kBurst, fx03::kEmitFrames};
  fx03::emission_step({em17fx_sub(e), wait, interval, p->emitted}, d, kFields, fx03::normal_rand(),
                      children<T>, e);
}

// The owner's `state` byte as the enemy keeps it.
uint8_t owner_state(const GameObject* o) { return o ? o->state : 0; }

void follow_joint(EffectInstance* e, uint32_t joint, const Vec4& point) {
  const Vec4 at = joint_apply(e->owner.get(), joint, point);
  e->position = at;
}

constexpr Vec4 kJoint16Point{0, -18, 25, 1};
constexpr Vec4 kHeldPoint{0, 13, 0, 1};
constexpr Vec4 kJoint36Point{100, 0, 110, 1};
constexpr uint32_t kFlag332 = 332;

// The phase-0 set-up of the kinds that initialise at once.
bool first(EffectInstance* e) {
  if (em17fx_phase(e) != 0) return false;
  emitter_init(e);
  em17fx_phase(e) = 1;
  return true;
}

// Kinds 4 and 5: their count ends them after 41 steps.
bool counted_out(EffectInstance* e) { return em17fx_count(e)++ > 40; }

}  // namespace

uint32_t description(uint32_t number) {
  static fx2::ConsoleCopy copy;
  for (size_t i = 0; i < kRecordCount; ++i) {
    if (kRecords[i].number != number) continue;
    auto* all = fx2::in_console(copy, kDescriptions.d, kRecordCount);
    return all ? emu::to_addr(all + i) : 0;
  }
  return 0;
}

void emitter_init(EffectInstance* e) {
  em17fx_sub(e) = 0;
  em17fx_count(e) = 0;
  auto* p = em17fx_params<Em17FxEmitterParams>(e);
  const EffectDescription* d = fx03::desc_of(p->desc);
  if (d == nullptr) return;
  p->keep_position = 1;  // the descriptions' own positions are never used
  fx03_init_emitter(e, d);
}

void emitter_step(EffectInstance* e) { step_with<Turn::kNone>(e); }
void emitter_step_turned(EffectInstance* e) { step_with<Turn::kHalf>(e); }
void emitter_step_turned_tab(EffectInstance* e) { step_with<Turn::kByVariant>(e); }

void init_child_turned(GameObject* owner, EffectInstance* emitter, EffectInstance* child,
                       int32_t angle) {
  const int32_t yaw = owner ? owner->angles.y : 0;
  fx03_init_child_turned(child, emitter, (yaw + angle) & 0xfff);
}

void a1_joint16(EffectInstance* e) {
  if (em17fx_owner_gone(e) || part_broken(e, 1) || em17fx_area_ended()) return end(e);
  if (!first(e)) emitter_step(e);
  if (!ended(e)) follow_joint(e, 16, kJoint16Point);
}

void a2_held(EffectInstance* e) {
  if (interaction_over(e->owner.get()) || em17fx_area_ended()) return end(e);
  if (!first(e)) emitter_step(e);
  if (!ended(e)) follow_joint(e, em17fx_variant(e), kHeldPoint);
}

void a3_burst(EffectInstance* e) {
  const uint8_t old = em17fx_count(e)++;
  if (old > (em17fx_variant(e) == 0 ? 8 : 4)) return end(e);
  if (!first(e)) emitter_step(e);
  if (ended(e)) return;
  if (em17fx_variant(e) == 0) {
    if (const GameObject* o = e->owner.get()) e->position = o->position;
  } else {
    follow_joint(e, em17fx_variant(e), kHeldPoint);
  }
}

void a4_grid(EffectInstance* e) {
  if (em17fx_phase(e) == 0) {
    if (em17fx_variant(e) != 0) {
      --em17fx_variant(e);
      return;
    }
    em17fx_phase(e) = 1;
    emitter_init(e);
    return;
  }
  if (counted_out(e)) return end(e);
  emitter_step(e);
}

void a5_point(EffectInstance* e) {
  if (em17fx_phase(e) == 0) {
    em17fx_phase(e) = 1;
    emitter_init(e);
    return;
  }
  if (counted_out(e)) return end(e);
  emitter_step_turned(e);
}

void a6_state10(EffectInstance* e) {
  if (owner_state(e->owner.get()) != 10 || em17fx_area_ended()) return end(e);
  if (!first(e)) emitter_step(e);
  if (!ended(e)) follow_joint(e, em17fx_variant(e), kHeldPoint);
}

void a7_joint36(EffectInstance* e) {
  if (game_flag_test(kFlag332)) return end(e);
  switch (em17fx_phase(e)) {
    case 0:
      em17fx_phase(e) = 1;
      emitter_init(e);
      break;
    case 1:
      if (em17fx_count(e)++ > 240) em17fx_phase(e) = 2;
      emitter_step(e);
      break;
    default:
      break;
  }
  if (!ended(e)) follow_joint(e, 36, kJoint36Point);
}

void a8_body(EffectInstance* e) {
  if (em17fx_owner_gone(e) || em17fx_area_ended()) return end(e);
  if (!first(e)) {
    emitter_step_turned_tab(e);
    const Em17Work* w = work_of(e);
    if (w == nullptr || w->glow_active == 0) return end(e);
  }
  if (!ended(e)) e->position = joint_at(e->owner.get(), em17fx_variant(e));
}

}  // namespace em17fx
