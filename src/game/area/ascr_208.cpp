// Area 0x208, the last room of stage 2, where the stage's closing fight and the events E208A,
// E208B and E208C take place. Outside events it keeps group 1 of both stage models shown and
// group 2 hidden; its effect controllers build long sequences from effects whose per-frame
// update is this area's own code (see ascr_208_fx.cpp).
#include <cstring>
#include <iterator>

#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_208.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_object.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// While one of these flags is clear its event is still to be played; once it is set, that event's
// acceptance answers 0.
constexpr uint32_t kFlagEventA = 266, kFlagEventB = 267, kFlagEventC = 268;
// E208B also needs kFlagBReady; the other two open the triggers that lead to areas 0x300 and
// 0x207.
constexpr uint32_t kFlagBReady = 3073, kFlagExit = 3072, kFlagBack = 276;
constexpr int32_t kEventFile = 606;
constexpr uint8_t kEventB = 1;  // E208B's letter index
constexpr uint8_t kBossClass = 2, kBossKind = 13;
constexpr uint16_t kSwayBase = 0xa00;
constexpr int32_t kBloomGlare = 9;
constexpr uint8_t kBloomPass = 11;
constexpr uint32_t kNearGroup = 1, kFarGroup = 2;
constexpr uint32_t kMotionFlags = 0x40, kBossMotion = 24;
constexpr uint32_t kEventCategory = 2;
// Object flags: an actor whose flags hold dead or ending counts as missing.
constexpr uint16_t kObjFlagShown = 0x02, kObjFlagReady = 0x04, kObjFlagDead = 0x08,
                   kObjFlagEnding = 0x10, kObjFlagShadow = 0x40;

constexpr AreaEntryPoint kEntries[] = {{21470, 3657, 19920, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x26, 0, 0, 1, {0x298}, 0, 20520, 3657, 19995},
    {0, 5, 0x36, 0, 0, 1, {0x299}, 0, 19834, 3657, 19566},
    {0, 5, 0x36, 0, 0, 1, {0x29b}, 0, 19834, 3657, 20450},
    {0, 5, 0x45, 0, 0, 0, {0xfa, 0xfa}, 0x800, 21500, 3657, 20040},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE208aEffect, "E208A_EFFECT_CONTROL"},
    {kCtlE208bEffect, "E208B_EFFECT_CONTROL"},
    {kCtlE208aUnit1, "E208A_UNIT1_ONOFF_CTRL"},
    {},
};
// The first three rows carry the event indices 0 to 2, in the order of the mask_a bits that
// ascr_208_triggers sets. The other two carry an area number instead.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept208EventA},      {0, {1, 0}, 0, 0, kAccept208EventB},
    {0, {2, 0}, 0, 0, kAccept208EventC},      {1, {0x300, 0}, 0, 0, kAccept208Flag3072},
    {1, {0x207, 1}, 0, 1, kAccept208Flag276}, {-1},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The wait before E208C (reset by the set-up).
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }
bool skipped() { return progress().script_status == 3; }

// The bloom module whose pass byte is 11: the first one, else the second.
ScreenEffectModule* bloom_module() {
  // The second search is given the first hit so that it goes on from there; passing null again
  // would find the same module. The result can be null, which ascr_208_main tests for.
  ScreenEffectModule* m = screfc_find_module(kBloomGlare, nullptr);
  if (m && m->pass != kBloomPass) m = screfc_find_module(kBloomGlare, m);
  return m;
}

// A caller-updated effect owned by `owner`, with its update; null when the pool is full.
EffectInstance* own_effect(uint32_t id, GameObject* owner, EffectRoutine update) {
  // The update is stored as a routine id, not as a pointer. With a null owner both positions stay
  // as effect_create left them.
  EffectInstance* e = effect_create(id, kEventCategory);
  if (!e) return nullptr;
  e->owner = owner;
  e->update = effect_routine_id(update);
  if (owner) e->position = e->prev_position = owner->position;
  return e;
}

// `at` counts bytes into the parameter block. Copying with memcpy lets a halfword or float sit at
// any offset without a misaligned access.
void put16(EffectInstance* e, uint32_t at, uint16_t v) { std::memcpy(e->parameters + at, &v, 2); }
void putf(EffectInstance* e, uint32_t at, float v) { std::memcpy(e->parameters + at, &v, 4); }

// The joint's position row, lowered by `down`.
Vec4 joint_lowered(GameObject* o, uint32_t joint, float down) {
  Vec4 p = ascr_208_joint_position(o, joint);
  p.y -= down;
  return p;
}

// Byte 6 picks the glow sizes (1 makes the first pair unequal, one very large) and byte 7 the
// number of updates that glow. So burst(a, 0, 1, 5) glows on joint 0 for five updates, with four
// new glows in each.
void burst(GameObject* a, uint16_t joint, uint8_t b, uint8_t k) {
  if (EffectInstance* e = own_effect(kAscr208BurstId, a, ascr_208_fx_update)) {
    put16(e, 2, joint);
    e->parameters[6] = b;
    e->parameters[7] = k;
  }
}

void debris(uint32_t packed, GameObject* a, uint32_t joint) {
  const Vec4 p = joint_lowered(a, joint, 10.0f);
  fx15_spawn(2, packed, &p, nullptr);
}

// The class test must come before enemy_of: an actor of another class is left alone, not read as
// an enemy.
void end_trails(GameObject* a, uint32_t bits) {
  if (a->class_id == kBossClass) enemy_of(a)->trail_flags |= bits;
}

}  // namespace

GameObject* ascr_208_live_actor(uint32_t slot) {
  GameObject* o = event_actor(slot);
  return o && !(o->flags & (kObjFlagDead | kObjFlagEnding)) ? o : nullptr;
}

// Runs the set-up while the area step is 0 and upkeep on every later call. The upkeep sets the
// same state again each time, so changes made by an event are undone here once the event is over.
void ascr_208_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ScreenEffectModule* bloom = bloom_module();
    // Switched on before the E208B test, so the bloom comes back by itself on the first call after
    // that event.
    if (bloom) bloom->enable = 1;
    if (state_word_a() & kSAEventRuns) {
      if (bloom && progress().event_letter == kEventB) bloom->enable = 0;
      // Leaves before the group calls: during an event E208A_UNIT1_ONOFF_CTRL decides which groups
      // show, and the lines below would overrule it.
      return;
    }
    ascr_stage_group_show(kNearGroup, true);
    ascr_stage_group_show(kFarGroup, false);
    return;
  }
  ascr_setup_begin();
  // g_wait is a global that outlives a visit to the area, so a wait left from an earlier visit has
  // to be cleared.
  ascr_freeze_wait_reset(g_wait);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  sway_start_preset1(kSwayBase);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// Each event still to be played sets its own bit of mask_a; with all three flags clear the mask
// gains 0x7. The (2, 13) resource is requested for both A and B because either can be the only one
// of the two outstanding.
void ascr_208_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagEventA)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 10, nullptr);
    res_request_by_kind(2, 13, nullptr);
  }
  if (!flag(kFlagEventB)) {
    p.mask_a |= 0x2;
    res_request_by_kind(2, 13, nullptr);
  }
  if (!flag(kFlagEventC)) p.mask_a |= 0x4;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_208_accept_a() { return !flag(kFlagEventA); }
int32_t ascr_208_accept_b() { return !flag(kFlagEventB) && flag(kFlagBReady); }
int32_t ascr_208_accept_flag3072() { return flag(kFlagExit); }
int32_t ascr_208_accept_flag276() { return flag(kFlagBack); }
int32_t ascr_208_accept_c() {
  // E208C needs E208B played, itself not yet played, no object of class 2 and kind 13 left, and no
  // collectable effect still lying about.
  const bool ready = !flag(kFlagEventC) && flag(kFlagEventB) &&
                     obj_count(kBossClass, kBossKind, kObjMatchAny) == 0 &&
                     effect_collectable_count() == 0;
  // Called with a false `ready` too, so the wait learns of every test and not just of the
  // successful ones.
  return ascr_freeze_wait_pass(g_wait, ready);
}

void E208A_UNIT1_ONOFF_CTRL(ControllerState*) {
  // The cases match single frames. The far group shows from frame 1 to 6115 and the near group is
  // hidden from 390 to 445; frame 6115 restores the same state that ascr_208_main keeps outside
  // events.
  switch (progress().event_frame) {
    case 1:
      ascr_stage_group_show(kFarGroup, true);
      break;
    case 390:
      ascr_stage_group_show(kNearGroup, false);
      break;
    case 445:
      ascr_stage_group_show(kNearGroup, true);
      break;
    case 6115:
      ascr_stage_group_show(kNearGroup, true);
      ascr_stage_group_show(kFarGroup, false);
      break;
    default:
      break;
  }
  // Finds the actor by class and kind, not by a fixed slot, to put it in its closing motion.
  if (ascr_event_over())
    ascr_actor_motion(ascr_event_actor_find(&progress(), kBossClass, kBossKind), 0, kBossMotion,
                      kMotionFlags);
}

void E208A_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  const uint16_t f = progress().event_frame;
  GameObject* actor = ascr_208_live_actor(2);
  switch (state->step) {
    case 0:
    case 1: {
      // Step 0 waits for frame 5100 and step 1 for 5700, and both wait while the actor is missing.
      // The step advances even when no effect could be made, so a ring lost to a full pool is not
      // tried again.
      if (!actor || f < (state->step == 0 ? 5100 : 5700)) return;
      if (EffectInstance* e = own_effect(kAscr208RingId, actor, ascr_208_ring_update))
        put16(e, 2, state->step == 0 ? 120 : 300);
      ++state->step;
      return;
    }
    case 2: {
      if (f < 5837) return;
      // Made at a fixed point without an owner, so this step needs no actor. No update is assigned
      // here, unlike the effects from own_effect.
      if (EffectInstance* e = effect_create(kAscr208PillarId, kEventCategory)) {
        e->position = e->prev_position = Vec4{20543, 3960, 20182, 1};
        putf(e, 16, 100.0f);
        put16(e, 2, 60);
        put16(e, 4, 103);
        put16(e, 6, 30);
        putf(e, 20, 200.0f);
        e->parameters[24] = 6;
        e->parameters[25] = 48;
        e->parameters[28] = 2;
      }
      state->step = 3;
      return;
    }
    default:
      return;
  }
}

// Steps 1-11 of the table; each step waits while its actor is missing.
void E208B_EFFECT_CONTROL(ControllerState* state) {
  const uint16_t f = progress().event_frame;
  GameObject* a = ascr_208_live_actor(1);
  GameObject* b = ascr_208_live_actor(2);
  // Indexed by step, at most one step per call. If the frame is already 430 while the step is 3,
  // steps 3 to 8 run on six successive calls. Step 11 lies past the table and ends the work.
  constexpr uint16_t kFrom[] = {5, 26, 130, 420, 422, 424, 426, 428, 430, 440, 455};
  const uint8_t step = state->step;
  if (step >= std::size(kFrom) || f < kFrom[step]) return;
  // Step 9 uses only b, step 10 uses neither, and the others use a. This test is what lets the
  // cases below dereference the actors unchecked.
  if (step == 9 ? !b : (step != 10 && !a)) return;
  switch (step) {
    case 0:
      // Returns without advancing, so the step is tried again on the next call until the actor is
      // ready.
      if (!(a->flags & kObjFlagReady)) return;
      end_trails(a, 0x8);
      // Halfword 4 is the sparks' lifetime. Started at frame 5 and updated once a frame, 415
      // updates last until frame 420, where the first burst begins.
      if (EffectInstance* e = own_effect(kAscr208JointSparksId, a, ascr_208_fx_update))
        put16(e, 4, 415);
      break;
    case 1:
      for (uint32_t j : {3u, 6u}) {
        Vec4 p = ascr_208_joint_position(a, j);
        // Replaces the joint's height with a fixed one, 20.77 above the 3657 at which this room's
        // objects stand.
        p.y = 3677.77f;
        fx12_spawn_spark(&p, 2, 0);
      }
      break;
    case 2:
      end_trails(a, 0x4);
      break;
    case 3:
      burst(a, 0, 1, 5);
      debris(0x1000009, a, 0);
      break;
    case 4:
      burst(a, 10, 0, 2);
      burst(a, 19, 0, 2);
      break;
    case 5:
      burst(a, 16, 0, 3);
      burst(a, 2, 0, 3);
      debris(0x1000007, a, 16);
      debris(8, a, 2);
      debris(8, a, 6);
      break;
    case 6:
      burst(a, 25, 0, 2);
      debris(0x1000007, a, 25);
      break;
    case 7:
      burst(a, 11, 0, 2);
      debris(6, a, 11);
      break;
    case 8:
      burst(a, 20, 0, 1);
      debris(6, a, 20);
      // Hides the actor only after its last burst and debris are placed. The dead and ending bits
      // stay untouched, so ascr_208_live_actor does not drop it because of this.
      a->flags &= uint16_t(~(kObjFlagShown | kObjFlagShadow));
      break;
    case 9: {
      constexpr uint8_t kRows[] = {3, 1, 1, 1, 3, 3};
      // One pool on each of joints 2 to 7. Byte 6 multiplies the smoke's size and growth: 3 for
      // joints 2, 6 and 7, and 1 for joints 3 to 5.
      for (uint16_t n = 0; n < 6; ++n)
        if (EffectInstance* e = own_effect(kAscr208PoolId, b, ascr_208_fx_update)) {
          put16(e, 2, uint16_t(2 + n));
          e->parameters[6] = kRows[n];
        }
      break;
    }
    default:
      break;  // 455: the sequence ends
  }
  // Reached only when the step did its work; the early returns above leave the step as it was.
  state->step = uint8_t(step + 1);
}
