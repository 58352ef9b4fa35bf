/*
 * Creates em17's effects and passes their per-frame updates to the right behaviour. A spawner gets
 * an instance from make_b or make_emitter, then fills in its owner, position and parameters;
 * creation can fail, so the result is tested before use. The bank and kind go into the instance's
 * id, and the update routine later takes the kind from that id to index kForty or kNine. The
 * helpers in the em17fx namespace give the behaviours joint positions, the enemy's work and end
 * conditions. Scatter is drawn from the system's shared fast generator, while counts and table
 * picks use rand_int32.
 */
#include "game/special/em17_fx.h"

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/player/player_object.h"
#include "game/special/em17_fx_internal.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

using namespace em17fx;

namespace {

constexpr uint32_t kEventMode = 0x40000000;  // of the mode-flag word
constexpr uint16_t kOwnerRemoved = 0x18;     // of the owner's obj_flags
constexpr uint16_t kAreaArena = 0x70b, kAreaTower = 0x911;
constexpr uint32_t kDefeatFlag = 3073;

// The update routine is stored as an id, not as a pointer. Null is handed on to the caller when
// effect_create gives no instance.
EffectInstance* make(uint8_t bank, uint8_t kind, uint32_t category, EffectRoutine update) {
  EffectInstance* e = effect_create(em17fx_id(bank, kind), category);
  if (e != nullptr) e->update = effect_routine_id(update);
  return e;
}

}  // namespace

// The mode flag is read when the effect is spawned; an instance that already exists keeps the
// category it was made with.
uint32_t em17fx_event_category() {
  return (state_word_a() & kEventMode) ? kEm17FxEventCategory : kEm17FxCategory;
}

// Either of the two bits in 0x18 counts as removed. An effect without an owner gives false, so it
// is never ended by this test.
bool em17fx_owner_gone(const EffectInstance* e) {
  const GameObject* o = e->owner.get();
  return o != nullptr && (o->flags & kOwnerRemoved) != 0;
}

// Needs both the defeat flag and one of the two areas; with the flag set, any other area still
// gives false.
bool em17fx_area_ended() {
  const uint16_t area = area_current_code();
  return (area == kAreaArena || area == kAreaTower) && game_flag_test(kDefeatFlag);
}

// Advances the shared generator, so every call, even one whose result is dropped, shifts the
// numbers that later callers get.
uint32_t em17fx_step() { return frand_step(g_System.fast_random[0]); }
float em17fx_u() { return frand_value(em17fx_step()); }

namespace em17fx {

EffectInstance* make_b(uint8_t bank, uint8_t kind, uint32_t category) {
  return make(bank, kind, category, em17fx_update_b);
}

// Makes an instance of the nine-kind set. desc is an index that description() resolves, and
// variant is a byte for the behaviour to interpret.
EffectInstance* make_emitter(uint8_t kind, GameObject* owner, uint8_t variant, uint32_t desc,
                             uint32_t category) {
  EffectInstance* e = make(kBankEmitter, kind, category, em17fx_update_a);
  if (e == nullptr) return nullptr;
  e->owner = owner;
  em17fx_variant(e) = variant;
  em17fx_params<Em17FxEmitterParams>(e)->desc = description(desc);
  return e;
}

// Puts an instance into its first running phase with a complete look, so nothing of an earlier
// look remains in these fields. kNoList keeps the frames already chosen.
void set_look(EffectInstance* e, const Look& l) {
  e->flags |= kEffectVisible;
  em17fx_phase(e) = 1;
  em17fx_sub(e) = 0;
  e->blend = 0;
  e->draw_kind = l.draw_kind;
  e->rotation = l.rotation;
  e->depth_bias = l.depth;
  if (l.list != kNoList) frames(e, l.list);
  e->scale = l.scale;
  e->colour = l.colour;
}

// Turns a point local to a joint into a world point, with two fallbacks. Without an object the
// local point is returned as it is; without a joint matrix it is added to the object's position,
// unrotated. The result has a w of 1 in both fallbacks, and the matrix is also given a w of 1.
Vec4 joint_apply(const GameObject* o, uint32_t joint, const Vec4& local) {
  if (o == nullptr) return Vec4{local.x, local.y, local.z, 1.0f};
  const Mat4* m = model_world_matrix(o->model.get(), joint);
  if (m == nullptr)
    return Vec4{o->position.x + local.x, o->position.y + local.y, o->position.z + local.z, 1.0f};
  Vec4 out;
  Vu0ApplyMatrix(out, *m, Vec4{local.x, local.y, local.z, 1.0f});
  return out;
}

Vec4 joint_at(const GameObject* o, uint32_t joint) { return joint_apply(o, joint, Vec4{}); }

// Gives 0 when the object has no joint data. The index is not checked, so it must lie within the
// object's table.
uint32_t joint_point_word(const GameObject* o, uint32_t i) {
  const auto* words = reinterpret_cast<const uint32_t*>(o->effect_data[0].get());
  return words ? words[i] : 0;
}

// The table holds emulated addresses, so the entry is converted before it is returned. As with the
// words, n must be within the table.
const uint8_t* joint_list(const GameObject* o, uint32_t n) {
  const auto* lists = reinterpret_cast<const uint32_t*>(o->effect_data[1].get());
  return lists ? emu::to_ptr<const uint8_t>(lists[n]) : nullptr;
}

// Only the low half goes to the lookup: 0x328000 becomes 0x8000, joint 0, and the size is dropped.
// The origin set beforehand is the result if the lookup writes nothing.
Vec4 joint_point_position(const GameObject* o, uint32_t word) {
  Vec4 at{0, 0, 0, 1};
  joint_world_position(o, uint16_t(word), &at);
  return at;
}

// Checks class and kind before the extra work is read as Em17Work, because another object's work
// has a different layout. Kind 0x18 shares the layout and is accepted too.
Em17Work* work_of(GameObject* o) {
  constexpr uint8_t kEnemyClass = 2, kEm17 = 0x17, kEm18 = 0x18;
  if (o == nullptr || o->class_id != kEnemyClass || (o->kind != kEm17 && o->kind != kEm18))
    return nullptr;
  return em17_work(o);
}

// Broken means below zero; a part at exactly 0 does not count. p must be below 6, and an object
// without em17 work gives false.
bool part_broken(EffectInstance* e, uint32_t p) {
  const Em17Work* w = work_of(e);
  return w != nullptr && w->part_hp[p] < 0;
}

// A missing object counts as over, so an effect tied to a held player does not wait for one that
// has gone.
bool interaction_over(GameObject* o) { return o == nullptr || pl_interact_object(o) == nullptr; }

}  // namespace em17fx

namespace {

using Behaviour = void (*)(EffectInstance*);
// By kind byte; a kind without a behaviour stays as it is.
constexpr Behaviour kForty[40] = {
    b0_ground_wave,
    nullptr,
    b2_wave_dust,
    b3_ground_mark,
    nullptr,
    b5_charge_start,
    nullptr,
    b7_charge,
    nullptr,
    b9_marker,
    b10_ground_bolt,
    b11_flash,
    b12_orb,
    b13_spark,
    nullptr,
    b15_floor_glow,
    b16_shard_burst,
    b17_arc,
    b18_smoke,
    b19_debris,
    b20_spray,
    b21_rising_smoke,
    b22_debris,
    b23_spark_source,
    b24_spark,
    nullptr,
    b26_limb_glow,
    b27_core_glow,
    b28_debris,
    b29_falling_debris,
    b30_falling_debris,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    b36_body_glow_wave,
    b37_body_emitters,
    nullptr,
    b39_body_glow,
};
// The position is the kind byte, so kind 0 needs its null entry to keep the others in place.
constexpr Behaviour kNine[9] = {nullptr,  a1_joint16, a2_held,    a3_burst, a4_grid,
                                a5_point, a6_state10, a7_joint36, a8_body};

}  // namespace

void em17fx_update_b(EffectInstance* e) {
  const uint8_t kind = em17fx_kind(e->id);
  // The kind is a byte and can exceed the table, so the bound is tested before the entry is read.
  // The limit must grow with kForty.
  if (kind < 40 && kForty[kind] != nullptr) kForty[kind](e);
}

void em17fx_update_a(EffectInstance* e) {
  const uint8_t kind = em17fx_kind(e->id);
  if (kind < 9 && kNine[kind] != nullptr) kNine[kind](e);
}

// ---- The nine-kind spawners ----

void em17fx_spawn_a1(GameObject* owner) { make_emitter(1, owner, 0, 1, em17fx_event_category()); }

// Two emitters on the same object, told apart by variants 0 and 12, plus the limb glows.
// em17fx_spawn_a6 makes the same set with kind 6.
void em17fx_spawn_a2(GameObject* object) {
  make_emitter(2, object, 0, 3);
  make_emitter(2, object, 12, 3);
  em17fx_spawn_limb_glows(object);
}

void em17fx_spawn_a3(GameObject* owner) { make_emitter(3, owner, 1, 5); }
void em17fx_spawn_a3_plain(GameObject* owner) { make_emitter(3, owner, 0, 4); }

// Goes over five fixed world points four times, for up to 20 ownerless emitters, each with its own
// falling debris. The first round uses the exact points and the later ones scatter around them.
void em17fx_spawn_a4_grid() {
  static constexpr Vec4 kGrid[5] = {{2018, 1884, 1998, 1},
                                    {2033, 1884, 2354, 1},
                                    {1979, 1884, 1624, 1},
                                    {1769, 1884, 2291, 1},
                                    {2163, 1884, 1656, 1}};
  static constexpr uint8_t kDelays[8] = {10, 20, 30, 40, 50, 60, 70, 0};
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 5; ++j) {
      Vec4 p = kGrid[j];
      if (i != 0) {
        // With a draw between 0 and 1 the shift stays within 25 units either way: 0.9 gives +20.
        p.x += (em17fx_u() - 0.5f) * 50.0f;
        p.z += (em17fx_u() - 0.5f) * 50.0f;
      }
      EffectInstance* e = make_emitter(4, nullptr, 0, 7);
      if (e == nullptr) continue;
      e->position = p;
      // The variant serves as a start delay. The first point of every round keeps 0; the others
      // pick from eight values, one of them 0.
      if (j != 0) em17fx_variant(e) = kDelays[rand_int32() & 7];
      // The debris gets the emitter's own delay, so the two stay together. It is skipped when the
      // emitter could not be made.
      em17fx_spawn_b29(p, em17fx_variant(e));
    }
  }
}

void em17fx_spawn_a5(GameObject* owner, const Vec4& point) {
  if (EffectInstance* e = make_emitter(5, owner, 0, 8)) e->position = point;
}

void em17fx_spawn_a6(GameObject* object) {
  make_emitter(6, object, 0, 3);
  make_emitter(6, object, 12, 3);
  em17fx_spawn_limb_glows(object);
}

// Always uses the event category, whatever the mode flag says.
void em17fx_spawn_a7(GameObject* owner) { make_emitter(7, owner, 0, 9, kEm17FxEventCategory); }

// ---- The forty-kind spawners ----

void em17fx_spawn_b0(GameObject* owner, uint8_t mode) {
  if (EffectInstance* e = make_b(kBankDust, 0)) {
    e->owner = owner;
    em17fx_params<Em17FxB0Params>(e)->mode = mode;
  }
}

void em17fx_spawn_b5(GameObject* owner, uint8_t mode, float dist) {
  if (EffectInstance* e = make_b(kBankBody, 5)) {
    e->owner = owner;
    auto* p = em17fx_params<Em17FxB5Params>(e);
    p->dist = dist;
    p->mode = mode;
  }
}

void em17fx_spawn_b15(GameObject* owner, const Vec4& point) {
  if (EffectInstance* e = make_b(kBankGlow, 15)) {
    e->owner = owner;
    // Selector 0 here, against 1 for the floor glows that em17fx_spawn_limb_glows makes with the
    // same kind.
    em17fx_params<Em17FxB15Params>(e)->sel = 0;
    point3(e, point);
    e->position.w = 1.0f;
  }
}

// Smoke and debris are created independently, so one still appears when the other cannot be made.
void em17fx_spawn_b18(GameObject* owner, const Vec4& point, uint8_t sel) {
  if (EffectInstance* e = make_b(kBankGlow, 18)) {
    e->owner = owner;
    point3(e, point);
  }
  if (EffectInstance* e = make_b(kBankDust, 19)) {
    e->owner = owner;
    point3(e, point);
    em17fx_params<Em17FxDebrisParams>(e)->sel = sel;
  }
}

// The counts are handed to count_loop as functions; an evaluation gives 16 to 31 for the debris
// and 5 to 20 for the spray.
void em17fx_spawn_b19(GameObject* owner, const Vec4& point, const Vec4& target) {
  count_loop([] { return 16 + (rand_int32() & 15); },
             [&] {
               if (EffectInstance* e = make_b(kBankDust, 19)) {
                 e->owner = owner;
                 em17fx_params<Em17FxDebrisParams>(e)->sel = 0xff;
                 point3(e, point);
               }
             });
  count_loop([] { return 5 + (rand_int32() & 15); },
             [&] {
               if (EffectInstance* e = make_b(kBankDust, 20)) {
                 e->owner = owner;
                 e->position = point;
                 // prev_position carries the target point to the spray's behaviour here, not an
                 // earlier position of the instance.
                 e->prev_position = target;
               }
             });
}

// Takes its id from the emitter bank, but make_b still gives it the forty-kind update, so kind 21
// is looked up in kForty.
void em17fx_spawn_b21(const Vec4& point) {
  if (EffectInstance* e = make_b(kBankEmitter, 21)) {
    e->owner = nullptr;
    e->position = point;
    em17fx_params<Em17FxB21Params>(e)->timer = 0;
  }
}

void em17fx_spawn_b22(GameObject* owner, const Vec4& point, uint8_t sel) {
  if (EffectInstance* e = make_b(kBankDust, 22)) {
    e->owner = owner;
    em17fx_params<Em17FxDebrisParams>(e)->sel = sel;
    point3(e, point);
  }
}

void em17fx_spawn_b23(GameObject* owner) {
  // Read once, so the spark source and its four core glows share one category.
  const uint32_t category = em17fx_event_category();
  if (EffectInstance* e = make_b(kBankBody, 23, category)) e->owner = owner;
  for (uint8_t sel = 0; sel < 4; ++sel) {
    if (EffectInstance* e = make_b(kBankGlow, 27, category)) {
      e->owner = owner;
      em17fx_params<Em17FxB27Params>(e)->sel = sel;
    }
  }
}

void em17fx_spawn_b28(GameObject* owner, const Vec4& point, uint8_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (EffectInstance* e = make_b(kBankDust, 28)) {
      e->owner = owner;
      e->position = point;
    }
  }
}

// Each piece starts 120 units from the point in negative y, directly in line with it. There is no
// owner, so the pieces do not depend on the enemy staying alive.
void em17fx_spawn_b30(const Vec4& point, uint8_t sel) {
  count_loop([] { return 8 + (rand_int32() & 3); },
             [&] {
               if (EffectInstance* e = make_b(kBankDust, 30)) {
                 e->owner = nullptr;
                 em17fx_params<Em17FxB30Params>(e)->sel = sel;
                 e->position.x = point.x;
                 e->position.y = point.y - 120.0f;
                 e->position.z = point.z;
               }
             });
}

namespace {
// The body effects need both the joint points and the joint lists. An object whose effect data was
// not set up is turned away before an instance is made.
bool has_joint_body(const GameObject* o) {
  return o != nullptr && o->effect_data[0].get() != nullptr && o->effect_data[1].get() != nullptr;
}
}  // namespace

void em17fx_spawn_b36(GameObject* owner) {
  if (!has_joint_body(owner)) return;
  if (EffectInstance* e = make_b(kBankBody, 36, em17fx_event_category())) {
    e->owner = owner;
    e->colour = 0x7f497b96;
    e->palette = 0;  // the draw layer
    em17fx_params<Em17FxB36Params>(e)->life = 30;
  }
}

void em17fx_spawn_b37(GameObject* owner) {
  if (!has_joint_body(owner)) return;
  if (EffectInstance* e = make_b(kBankBody, 37, kEm17FxB37Category)) e->owner = owner;
}

// ---- Used inside the set ----

void em17fx_spawn_limb_glows(GameObject* object) {
  static constexpr uint8_t kLimbs[4] = {3, 4, 7, 8};
  for (uint8_t joint : kLimbs) {
    const Vec4 at = joint_world_point(object, joint);
    if (EffectInstance* e = make_b(kBankLimb, 26)) {
      e->owner = object;
      e->position = at;
    }
    if (EffectInstance* e = make_b(kBankGlow, 15)) {
      e->owner = object;
      em17fx_params<Em17FxB15Params>(e)->sel = 1;
      // Takes x and z from the joint but y from the object, which keeps the glow at the object's
      // base height however high the limb is.
      e->position = {at.x, object->position.y, at.z, 1.0f};
    }
  }
}

// Meant to be called with the current motion frame: a frame listed in the table spawns eight
// marks, and any other does nothing. The rows run outward, from z 100 at frame 10 to z 450 at
// frame 36.
void em17fx_spawn_b3_timed(GameObject* object, int32_t frame) {
  struct Row {
    float z;
    int32_t frame;
  };
  static constexpr Row kRows[8] = {{100, 10}, {150, 12}, {200, 22}, {250, 24},
                                   {300, 26}, {350, 28}, {400, 32}, {450, 36}};
  constexpr uint32_t kCount = 8;
  constexpr float kSpreadA = 150.0f, kSpreadB = 80.0f;
  constexpr uint32_t kJoint = 15;
  for (const Row& row : kRows) {
    if (row.frame != frame) continue;
    for (uint32_t n = 0; n < kCount; ++n) {
      // The result is dropped on purpose of position only: each mark advances the generator four
      // times, and removing this call would change all later draws.
      em17fx_step();
      const float u1 = em17fx_u();
      em17fx_step();
      const float u2 = em17fx_u();
      // For the first row a u2 of 0.5 gives z = 100 + 75 - 40 = 135.
      const Vec4 local{u1 * kSpreadA - u1 * kSpreadB, 0.0f, row.z + u2 * kSpreadA - u2 * kSpreadB,
                       1.0f};
      // Used as it stands when joint 15 has no matrix; the offset is then added without rotation.
      // Otherwise the matrix result replaces it.
      Vec4 at{object->position.x + local.x, 0.0f, object->position.z + local.z, 1.0f};
      if (const Mat4* m = model_world_matrix(object->model.get(), kJoint))
        Vu0ApplyMatrix(at, *m, local);
      // Comes after the matrix, which may have moved the point up or down with the joint; the mark
      // has to lie at the object's height.
      at.y = object->position.y;
      at.w = 1.0f;
      if (EffectInstance* e = make_b(kBankGlow, 3)) {
        e->owner = nullptr;
        e->position = at;
      }
    }
  }
}

void em17fx_spawn_b16(GameObject* object, const Vec4& point) {
  if (EffectInstance* e = make_b(kBankGlow, 16)) {
    e->owner = object;
    point3(e, point);
  }
}

// Staggers the pieces by giving each its own timer of delay_base plus 0 to 31: a base of 70 gives
// 70 to 101.
void em17fx_spawn_b29(const Vec4& point, uint8_t delay_base) {
  count_loop([] { return 7 + (rand_int32() & 3); },
             [&] {
               if (EffectInstance* e = make_b(kBankDust, 29)) {
                 e->owner = nullptr;
                 point3(e, point);
                 em17fx_params<Em17FxB29Params>(e)->timer =
                     int16_t(delay_base + (rand_int32() & 31));
               }
             });
}
