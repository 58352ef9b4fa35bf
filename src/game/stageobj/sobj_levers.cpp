// The arena's wave levers (class-5 kinds 0x75, 0x77, 0x79) and gates (0x76, 0x78, 0x7a). A lever
// the player pulls raises its wave flag, which starts the wave's enemy set and raises the gate of
// its group; when the gate's time is up it lowers, clears the wave flags and frees the levers.
#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_system.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/game_object.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/lever_kinds.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kStreamScene = 0x40000000;
constexpr uint32_t kSphereNoPush = 0x2, kSphereSolid = 0x44;
constexpr uint32_t kLeverUsable = 0x10000;

bool stream_scene() { return (g_System.state_b & kStreamScene) != 0; }
// Silent during a stream scene: the request is dropped, not delayed.
void sound_at(GameObject* o, uint32_t id) {
  if (!stream_scene()) se_request(id, int32_t(emu::to_addr(o)), &o->position, 0, 0, 0, 0);
}
template <typename T>
T* work(GameObject* o) {
  return reinterpret_cast<T*>(o->extra_work.get());
}
// The matrix is applied to the whole vector, so the points passed in carry w = 1 to pick up its
// translation.
Vec4 in_frame(const Mat4& m, const Vec4& p) {
  Vec4 r;
  Vu0ApplyMatrix(r, m, p);
  return r;
}

// ---- Levers ----

struct LeverSlot {
  // lever_frame measures the player's distance to this fixed point and not to the lever object, so
  // moving a lever means moving its slot's point too.
  Vec4 use_point;
  float radius;
  // A lever cannot be used while blocked_by is set. It goes down when pull is set, then sets
  // raises and waits below until that flag is cleared.
  uint16_t blocked_by, pull, raises;
  uint8_t event;
};
// blocked_by and raises are the same flag in each row, and slots share them: 0 and 1 use 3072, 2
// to 4 use 3075, and 5 and 6 use 3077. One pulled lever thus blocks the others of its group until
// the gate clears the flag.
constexpr LeverSlot kSlots[kLeverSlots] = {{{1575, 200, 2515, 1}, 190, 3072, 3074, 3072, 17},
                                           {{1623, 200, 1881, 1}, 140, 3072, 3080, 3072, 18},
                                           {{1640, 200, 550, 1}, 120, 3075, 3076, 3075, 19},
                                           {{3415, 200, 1530, 1}, 160, 3075, 3081, 3075, 20},
                                           {{3450, 200, 2866, 1}, 120, 3075, 3083, 3075, 21},
                                           {{2490, 200, 525, 1}, 100, 3077, 3078, 3077, 22},
                                           {{3481, 200, 2202, 1}, 130, 3077, 3082, 3077, 23}};
// Slot 0 raises 3073 instead while neither of these is set, and starts its wave only with the
// second.
constexpr uint32_t kFlagSlot0Wave = 524, kFlagSlot0Event = 3086, kSlot0Alternate = 3073;
// Picked by kind: 0x75 takes the first, 0x77 the second and 0x79 the third. They are shown while
// the lever is away from rest.
constexpr uint32_t kGlowColours[3] = {0x2f3f8f, 0x8f2f2f, 0x2f8f8f};
constexpr uint8_t kGuardFrames = 8;
constexpr uint32_t kGrabVolumeFlags = 0xc0000000;
constexpr float kGrabRadius = 40.0f;
constexpr Vec4 kGrabPoint{0, 30, 0, 1}, kGlowOffset{0, -30, 0, 1};
// lever_move adds the step on ten updates, so the joint travels 30 units each way. The two trips
// must match or the lever would creep from its place.
constexpr float kLeverStep = 3.0f;
constexpr int16_t kLeverFrames = 9;
constexpr uint32_t kSoundDown = 0x7505, kSoundUp = 0x01007505;
// 4096 in steps of 128 makes a cycle of 32 updates. The count must exceed kWobbleCycles, so the
// wobble ends after five cycles, or 160 updates.
constexpr int16_t kWobbleStep = 128, kWobbleCycle = 4096;
constexpr int16_t kWobbleCycles = 4;
constexpr EffectId kGlowEffect = 0x00ff0002;
constexpr uint32_t kGlowCategory = 0x100000;
enum : uint8_t { kWaiting = 0, kPulled = 1, kGoingDown = 2, kDown = 3, kGoingUp = 4 };
enum : uint8_t { kStill = 0, kWobbleStart = 1, kWobbling = 2 };

// A number outside the table gives null, and then lever_main does nothing and lever_frame leaves
// the hit volume's active state alone.
const LeverSlot* slot_of(const GameObject* o) {
  return o->number < kLeverSlots ? &kSlots[o->number] : nullptr;
}
ModelJoint* lever_joint(GameObject* o) {
  Model* m = o->model.get();
  return m != nullptr && m->joint_count > 1 ? model_joint(m, 1) : nullptr;
}

// Runs when the lever's grab volume is hit. The guard starts even if the grab is refused, so one
// touch cannot be taken again on the next frames.
void lever_hit(GameObject* o) {
  if (obj_hit_receive(o) == 0) return;
  o->countdown = kGuardFrames;
  GameObject* player = &game_player();
  if (pl_grab_allowed(player, o, true))
    pl_grab_start(player, o, kGrabLever, 0, nullptr, nullptr, 0, 0);
}

// Runs each frame to decide whether the lever can be grabbed, and shares the answer three ways:
// the hit volume, the player's interaction flags and the parameter read by the glow.
void lever_frame(GameObject* o) {
  const LeverSlot* s = slot_of(o);
  HitVolume* v = o->hit_volumes[0].get();
  if (s != nullptr && v != nullptr) {
    v->active = calc_vec_distance(game_player().position, s->use_point) < s->radius &&
                !game_flag_test(s->blocked_by);
    // The line above works out active afresh each frame, so the guard has to override it
    // afterwards. A countdown of 8 keeps the volume off for eight frames.
    if (o->countdown != 0) {
      --o->countdown;
      v->active = 0;
    }
    if (CharacterBlock* b = pl_block_of(&game_player()); v->active && b != nullptr)
      b->interaction_flags |= kLeverUsable;
    o->parameter = v->active ? 1 : 0;
  }
  hit_volume_update(o);
  LeverWork* w = work<LeverWork>(o);
  if (Model* m = o->model.get(); w != nullptr && m != nullptr)
    w->glow = in_frame(m->root, kGlowOffset);
}

// Slot 0's wave flag, and whether its wave's enemies come.
uint32_t raised_flag(const GameObject* o, const LeverSlot& s) {
  // With neither flag set, slot 0 raises 3073. With only 524 set it raises 3072 but brings no
  // enemies, and with 3086 set it raises 3072 and the enemies come.
  if (o->number == 0 && !game_flag_test(kFlagSlot0Wave) && !game_flag_test(kFlagSlot0Event))
    return kSlot0Alternate;
  return s.raises;
}
bool starts_wave(const GameObject* o) { return o->number != 0 || game_flag_test(kFlagSlot0Event); }

// A shake that dies away after the lever stops: the amplitude halves each cycle, 1, 0.5, 0.25,
// 0.125 and 0.0625. Without the joint it ends at once.
void wobble(GameObject* o, LeverWork* w) {
  ModelJoint* j = lever_joint(o);
  if (j == nullptr) {
    o->sub_state = kStill;
    return;
  }
  switch (o->sub_state) {
    case kWobbleStart:
      o->sub_state = kWobbling;
      w->phase = 0;
      w->timer1 = 0;
      w->amplitude = 1.0f;
      // The resting height is read once the lever has stopped, since lever_main asks for the
      // wobble only when a move is done.
      w->base = j->local.row[3].y;
      break;
    case kWobbling:
      // The sine is added to the height and not set as an offset from the base, so rounding would
      // build up. Restoring the base at the end of each cycle removes it.
      j->local.row[3].y += calc_sin(w->phase) * w->amplitude;
      w->phase = int16_t(w->phase + kWobbleStep);
      if (w->phase < kWobbleCycle) break;
      ++w->timer1;
      w->phase = 0;
      w->amplitude *= 0.5f;
      j->local.row[3].y = w->base;
      if (w->timer1 > kWobbleCycles) o->sub_state = kStill;
      break;
    default:
      break;
  }
}

// Joint 1 moves by the lever's speed; true on the tenth frame.
bool lever_move(GameObject* o, LeverWork* w) {
  // The timer runs even when the joint is absent, so the lever's states go on without a model.
  if (ModelJoint* j = lever_joint(o)) j->local.row[3].y += w->speed;
  if (w->timer0 < kLeverFrames) {
    ++w->timer0;
    return false;
  }
  w->timer0 = 0;
  return true;
}

// The lever's cycle from pull to release. It waits twice on flags: on pull to start, and below on
// raises being cleared, which gate_main does when its gate has closed.
void lever_main(GameObject* o) {
  const LeverSlot* s = slot_of(o);
  LeverWork* w = work<LeverWork>(o);
  if (s == nullptr || w == nullptr) return;
  switch (o->state) {
    case kWaiting:
      if (!game_flag_test(s->pull)) break;
      game_flag_set(raised_flag(o, *s));
      if (starts_wave(o)) {
        // The event goes in first so that the lever's own event is in place when the enemy set is
        // spawned.
        g_AreaState.event = s->event;
        enemy_set_spawn();
      }
      o->state = kPulled;
      o->sub_state = kStill;
      w->timer0 = 0;
      break;
    case kPulled:
      o->state = kGoingDown;
      w->timer0 = 0;
      w->speed = -kLeverStep;
      sound_at(o, kSoundDown);
      break;
    case kGoingDown:
      if (lever_move(o, w)) {
        o->state = kDown;
        o->sub_state = kWobbleStart;
      }
      break;
    case kDown:
      // This tests the slot's own flag and not the one actually raised. If slot 0 raised 3073 and
      // 3072 is clear, the lever goes up again without waiting for a gate.
      if (game_flag_test(s->raises)) break;
      // pull has to be cleared before the lever is back in kWaiting, or it would start again by
      // itself.
      game_flag_clear(s->pull);
      o->state = kGoingUp;
      w->speed = kLeverStep;
      sound_at(o, kSoundUp);
      break;
    case kGoingUp:
      if (lever_move(o, w)) {
        o->state = kWaiting;
        o->sub_state = kWobbleStart;
      }
      break;
    default:
      break;
  }
  // Called after the switch, so a wobble asked for by a finished move records its base in the same
  // update.
  wobble(o, w);
}

// The glow: its own bytes in the instance's parameter block.
struct GlowFx {
  uint8_t owner_class, owner_kind;
  uint8_t started;
  uint8_t mode;
  uint8_t alpha;
  uint8_t spare[3];
  uint32_t colour;  // the kind's glow colour
};
static_assert(sizeof(GlowFx) <= sizeof(EffectInstance::parameters));
GlowFx& glow_of(EffectInstance* e) { return *reinterpret_cast<GlowFx*>(e->parameters); }

// The alpha stays between the two limits and moves by 2 at a time.
constexpr uint8_t kGlowLow = 64, kGlowHigh = 80, kGlowStep = 2;
constexpr uint16_t kGlowSize = 256;
constexpr uint32_t kGlowShownRgb = 0x5c8c30;
constexpr uint16_t kOwnerGone = 0x18, kOwnerShown = 0x2;

// Outside the band the alpha steps towards it without overshooting. Inside, it goes up or down at
// random, and at 80 an upward step stays at 80.
uint8_t glow_alpha_step(uint8_t alpha) {
  if (alpha < kGlowLow) return uint8_t(std::min<int32_t>(alpha + kGlowStep, kGlowLow));
  if (alpha > kGlowHigh) return uint8_t(std::max<int32_t>(alpha - kGlowStep, kGlowHigh));
  const bool up = (frand_step(g_System.fast_random[0]) >> 8) & 1;
  return uint8_t(std::clamp<int32_t>(alpha + (up ? kGlowStep : -kGlowStep), kGlowLow, kGlowHigh));
}

void glow_update(EffectInstance* e) {
  GlowFx& g = glow_of(e);
  GameObject* o = e->owner.get();
  // The stored class and kind guard against a pointer that now leads to another object. If any
  // test fails, the glow lets go of its owner and ends.
  if (o == nullptr || !obj_is_valid(o) || o->class_id != g.owner_class || o->kind != g.owner_kind ||
      (o->flags & kOwnerGone)) {
    e->owner = nullptr;
    e->flags |= kEffectKillAfter;
    return;
  }
  const Model* m = o->model.get();
  if (!g.started) {
    g.started = 1;
    g.alpha = kGlowHigh;
    e->scale = kGlowSize;
    e->colour = kGlowShownRgb;
    effect_frame_list(e, 0);
  }
  if (const Mat4* j = m != nullptr ? model_world_matrix(m, 1) : nullptr)
    e->position = in_frame(*j, Vec4{0, -20, 0, 1});
  // The range covers states 2 to 4, so a lever resting at the bottom counts as moving too. Mode 2
  // shows the kind's colour, mode 1 the colour for a usable lever, and mode 0 hides the glow.
  const bool moving = o->state >= kGoingDown && o->state <= kGoingUp;
  const uint8_t mode = moving ? 2 : o->parameter;
  const bool shown = (o->flags & kOwnerShown) && m != nullptr && !(m->flags & kModelFlagHidden);
  if (mode == 0 || !shown) {
    e->flags &= ~kEffectVisible;
    g.mode = mode;
    return;
  }
  e->flags |= kEffectVisible;
  g.alpha = glow_alpha_step(g.alpha);
  g.mode = mode;
  e->colour = uint32_t(g.alpha) << 24 | (mode == 1 ? kGlowShownRgb : g.colour);
}

// The glow comes last because nothing else depends on it: if the effect cannot be made, the lever
// still works unlit.
void lever_init(GameObject* o) {
  sobj_standard_init(o);
  o->state = o->sub_state = 0;
  LeverWork* w = work<LeverWork>(o);
  if (w != nullptr) w->timer0 = 0;
  o->hit_reaction = obj_code_register(lever_hit);
  o->frame_hook = obj_code_register(lever_frame);
  Model* m = o->model.get();
  if (m != nullptr) model_reset_light_colours(m);
  // The grab volume is given joint 1's matrix and not the root's, because that is the joint
  // lever_move shifts.
  const Mat4* j = m != nullptr ? model_world_matrix(m, 1) : nullptr;
  hit_volume_setup(o, 0, 1, 1, j, kGrabRadius, &kGrabPoint, kGrabRadius, &kGrabPoint, 0,
                   kGrabVolumeFlags);
  o->parameter = 0;
  EffectInstance* e = effect_create(kGlowEffect, kGlowCategory);
  if (e == nullptr) return;
  e->update = effect_routine_id(glow_update);
  e->owner = o;
  e->draw_kind = 0;
  const uint32_t colour = kGlowColours[std::min<uint32_t>((o->kind - 0x75) / 2, 2)];
  glow_of(e) = GlowFx{o->class_id, o->kind, 0, 0, 0, {}, colour};
}

// ---- Gates ----

struct GateGroup {
  // gate_main waits for raised_by and clears both flags once the gate is shut. The flags differ
  // only in the first group, where also_clears is slot 0's alternate flag.
  uint16_t raised_by, also_clears;
  // Indexed by difficulty, so the two higher settings keep the gate up for a shorter time.
  uint16_t frames_up[4];
};
constexpr GateGroup kGroups[3] = {{3072, 3073, {300, 300, 240, 240}},
                                  {3075, 3075, {720, 720, 600, 600}},
                                  {3077, 3077, {1080, 1080, 960, 960}}};
// From 210 the gate rises 8 a time: 24 steps reach 402, and the 25th gives 410, which is cut to
// 406. Lowering takes 25 steps as well, from 406 to 206, which is raised to 210.
constexpr float kGateTop = 406.0f, kGateBottom = 210.0f, kGateStep = 8.0f;
constexpr uint32_t kGateUp = 0x7605, kGateDown = 0x01007605;
enum : uint8_t {
  kGateDownState = 0,
  kGateStart = 1,
  kGateRising = 2,
  kGateHeld = 3,
  kGateLowering = 4
};

// Numbers above 2 fall back to the last group. kGateHeld limits its index the same way, so the
// flags and the time come from the same group.
const GateGroup& group_of(const GameObject* o) { return kGroups[std::min<uint8_t>(o->number, 2)]; }

void gate_init(GameObject* o) {
  sobj_standard_init(o);
  o->state = 0;
  GateWork* w = work<GateWork>(o);
  if (Model* m = o->model.get()) model_reset_light_colours(m);
  if (w != nullptr) {
    // The times are copied at set-up, so a later change of difficulty does not affect a gate that
    // already exists.
    const uint8_t d = std::min<uint8_t>(game_record().difficulty, 3);
    for (uint32_t g = 0; g < 3; ++g) w->frames_up[g] = kGroups[g].frames_up[d];
    w->timer0 = 0;
  }
  Vec4 size{80, 220, 220, 0};
  collision_sphere_add(o, &size, nullptr, nullptr);
  o->sphere_flags = (o->sphere_flags & ~kSphereNoPush) | kSphereSolid;
}

// The gate is driven by its group's flag alone and needs no pointer to a lever. Its timer counts
// only while it is held up.
void gate_main(GameObject* o) {
  GateWork* w = work<GateWork>(o);
  if (w == nullptr) return;
  const GateGroup& g = group_of(o);
  switch (o->state) {
    case kGateDownState:
      if (game_flag_test(g.raised_by)) o->state = kGateStart;
      break;
    case kGateStart:
      o->state = kGateRising;
      sound_at(o, kGateUp);
      break;
    case kGateRising:
      o->position.y += kGateStep;
      if (o->position.y <= kGateTop) break;
      o->position.y = kGateTop;
      w->timer0 = 0;
      o->state = kGateHeld;
      break;
    case kGateHeld:
      // The count is raised before the test and must exceed the limit, so 300 lets the gate go on
      // the 301st update.
      if (++w->timer0 <= w->frames_up[std::min<uint8_t>(o->number, 2)]) break;
      o->state = kGateLowering;
      sound_at(o, kGateDown);
      break;
    case kGateLowering:
      o->position.y -= kGateStep;
      if (o->position.y >= kGateBottom) break;
      o->position.y = kGateBottom;
      w->timer0 = 0;
      o->state = kGateDownState;
      // The flags are cleared only once the gate is fully shut. Until then the group's levers stay
      // blocked, and one waiting at the bottom stays there.
      game_flag_clear(g.raised_by);
      game_flag_clear(g.also_clears);
      break;
    default:
      break;
  }
}

}  // namespace

// The object's number picks a lever's slot, and so its flags and event. Its kind matters here only
// for the glow.
void sobj5_75_run(GameObject* o) { sobj_kind_run(o, lever_init, lever_main); }
void sobj5_76_run(GameObject* o) { sobj_kind_run(o, gate_init, gate_main); }
