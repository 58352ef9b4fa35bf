// Area 0x907: a rain room with four sockets; an item set in a socket shows that socket's part
// group of both stage models. Its first event's emitters follow an actor about the room.
#include <iterator>

#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// 350 and 358 are only tested in this file. 3072 and 3074 are also among the flags that area 0x906
// clears when it accepts its B or C event, so a change of meaning here affects both rooms.
constexpr uint32_t kFlagPlayerFree = 6, kFlagE907aSeen = 350, kFlagE907bSeen = 358;
constexpr uint32_t kFlagExitOpen = 2596, kFlagTaken = 2360, kFlagAnswered = 3074;
constexpr uint32_t kFlagE907bOpen = 3072, kFlagE907aMark = 3073;
// The index is the socket's identity everywhere: index n goes with model group n + 1 and trigger
// region 9 - n. For example 2603 has index 2, so it shows group 3 and answers in region 7.
// Reordering this array would break the match with the trigger records.
constexpr uint32_t kSockets[4] = {2601, 2602, 2603, 2604};
constexpr int32_t kEventFile = 955;
constexpr int32_t kRain = 0x9070;

constexpr AreaEntryPoint kEntries[] = {{3192, 3001, 2683, 0},
                                       {3700, 3196, 3340, 3072},
                                       {3080, 2999, 3600, 2048},
                                       {3700, 4443, 3520, 3072},
                                       {3700, 4443, 2820, 3072}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0x2f, 0, 0, 1, {}, 0, 3300, 3001, 3000},
    {0, 6, 0x34, 0, 0, 1, {}, 0, 3500, 3001, 3000},
    {0, 5, 0x18, 0, 0, 1, {}, 0, 3400, 3001, 2800},
    {0, 5, 0xe2, 0, 0, 1, {}, 0, 3600, 3001, 2800},
    {-1},
};
// The hook point belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoints[kHookPointBytes] = {};
// Regions of the socket pick-ups are ours (each socket's region).
constexpr TriggerRecord kTriggers[] = {
    {1, {0x908, 0}, 0, 1, kAccept907Flag2596Set},
    {1, {0x90c, 1}, 0, 3, 0},
    {0, {0, 0}, 0, 0, kAccept907E907a},
    {0, {1, 0}, 0, 0, kAccept907E907b},
    {2, {0, 1}, 0, 1, kAccept907Msg0},
    {8, {0, 423, 1, uint16_t(kFlagExitOpen)}, 0, 1, kAccept907Item423},
    {2, {7, 1}, 0, 5, kAccept907Flag358Set},
    {3, {uint16_t(kFlagTaken), 0, 0x1aa, 1}, 0, 9, kAccept907Take1},
    {3, {uint16_t(kFlagTaken), 0, 0x1aa, 1}, 0, 8, kAccept907Take2},
    {3, {uint16_t(kFlagTaken), 0, 0x1aa, 1}, 0, 7, kAccept907Take3},
    {3, {uint16_t(kFlagTaken), 0, 0x1aa, 1}, 0, 6, kAccept907Take4},
    {2, {6, 1}, 0, 10, kAccept907Flag358Set},
    {2, {4, 1}, 0, 9, kAccept907Empty1},
    {18, {11, uint16_t(kFlagAnswered)}, 0, 9, kAccept907Filled1},
    {2, {3, 1}, 0, 8, kAccept907Empty2},
    {18, {10, uint16_t(kFlagAnswered)}, 0, 8, kAccept907Filled2},
    {2, {2, 1}, 0, 7, kAccept907Empty3},
    {18, {9, uint16_t(kFlagAnswered)}, 0, 7, kAccept907Filled3},
    {2, {1, 1}, 0, 6, kAccept907Empty4},
    {18, {8, uint16_t(kFlagAnswered)}, 0, 6, kAccept907Filled4},
    {8, {0, 426, 1, uint16_t(kSockets[0])}, 0, 9, kAccept907Item426},
    {8, {0, 426, 1, uint16_t(kSockets[1])}, 0, 8, kAccept907Item426},
    {8, {0, 426, 1, uint16_t(kSockets[2])}, 0, 7, kAccept907Item426},
    {8, {0, 426, 1, uint16_t(kSockets[3])}, 0, 6, kAccept907Item426},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr907Prefetch0, kAscr907Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE907aEffect, "E907A_EFFECT_CONTROL"},
    {kCtlE907bEffect, "E907B_EFFECT_CONTROL"},
    {kCtlE907bObjTrans, "E907B_OBJ_TRANS_CONTROL"},
    {kCtlLifeFull, "E907A_PL_LIFE_FULL"},
    {},
};
constexpr TriggerView kView = {{2548.49f, 3290.15f, 3576.76f}, 3669, 2326, 0, {}, 526.3f};

// Prefetch lists are ours.
constexpr int32_t kTo908[] = {899, 406, 481, -1};
constexpr int32_t kTo90c[] = {892, 406, 481, -1};

int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }
CameraController* camera() { return &game_record().camera_controller; }

// The answer flag is common to all four sockets, so the socket's own flag must be set too. Success
// clears both: the socket counts as empty, and the same answer cannot also empty another one. With
// 2602 and 3074 set, take(1) returns 1, and group 2 disappears at the next socket_groups call.
int32_t take(uint32_t n) {
  if (!flag(kSockets[n]) || !flag(kFlagAnswered)) return 0;
  game_flag_clear(kSockets[n]);
  game_flag_clear(kFlagAnswered);
  return 1;
}

}  // namespace

int32_t& ascr_907_thunder() { return g_thunder; }

void ascr_907_prefetch_0() { loader_next_area_read(kTo908); }
void ascr_907_prefetch_1() { loader_next_area_read(kTo90c); }

// Runs on every pass after setup, so the models follow the flags without the accepts touching
// them. Groups count from 1 and flags from 0, hence n - 1.
void ascr_907_socket_groups() {
  for (uint32_t n = 1; n <= 4; ++n) {
    const bool filled = flag(kSockets[n - 1]);
    ascr_stage_group_show(n, filled);
    // 2360 is the first operand of all four take records. Clearing it while a socket is filled
    // lets the same item be picked up again after each placing; with every socket empty it is left
    // alone.
    if (filled) game_flag_clear(kFlagTaken);
  }
}

// Setup at step 0 does not apply the socket groups; they first take effect on the next pass with a
// non-zero step.
void ascr_907_main() {
  if (g_AreaState.step != 0) {
    ascr_rain_keep(kRain);
    ascr_907_socket_groups();
    ascr_thunder_run(g_thunder);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoints, 1);
  ascr_thunder_draw(g_thunder);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  // Until the second event has been seen, the camera zones start switched off. Its accept switches
  // them on again, and once 358 is set this setup leaves them alone.
  if (!flag(kFlagE907bSeen)) cam_zones_set_active(camera(), 0);
  ascr_rain_start(kRain);
}

// Each unseen event adds its own bit to mask_a and asks for the resources it needs. The lists
// overlap on purpose of independence: if E907A is already seen, the second block alone must still
// cover E907B. Only kind 3, 0xb belongs to the first event alone.
void ascr_907_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE907aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 3, nullptr);
    res_request_by_kind(4, 0x28, nullptr);
    res_request_by_kind(3, 0xb, nullptr);
    res_request_by_kind(3, 0x24, nullptr);
  }
  if (!flag(kFlagE907bSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 3, nullptr);
    res_request_by_kind(4, 0x28, nullptr);
    res_request_by_kind(3, 0x24, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_907_accept_flag2596_set() { return flag(kFlagExitOpen); }
// Acceptance clears flag 6 and raises 3073, which stays up until the second event is accepted. A
// refusal changes nothing.
int32_t ascr_907_accept_e907a() {
  if (flag(kFlagE907aSeen)) return 0;
  game_flag_clear(kFlagPlayerFree);
  game_flag_set(kFlagE907aMark);
  return 1;
}
// Needs 3072 set and 358 clear. Besides lowering the mark left by the first event, it turns on the
// camera zones that setup disabled.
int32_t ascr_907_accept_e907b() {
  if (flag(kFlagE907bSeen) || !flag(kFlagE907bOpen)) return 0;
  game_flag_clear(kFlagE907aMark);
  cam_zones_set_active(camera(), 1);
  return 1;
}
// The helper receives the finished condition and supplies the result, so the message needs the
// exit still closed and the second event seen.
int32_t ascr_907_accept_msg0() {
  return ascr_message_sound_if(!flag(kFlagExitOpen) && flag(kFlagE907bSeen));
}
int32_t ascr_907_accept_item423() { return !flag(kFlagExitOpen) && item_count(1, 423) >= 1; }
int32_t ascr_907_accept_flag358_set() { return flag(kFlagE907bSeen); }
int32_t ascr_907_accept_take1() { return take(0); }
int32_t ascr_907_accept_take2() { return take(1); }
int32_t ascr_907_accept_take3() { return take(2); }
int32_t ascr_907_accept_take4() { return take(3); }
// The empty-socket tests also need 358, while the filled tests below look at the socket flag
// alone. Before the second event, an empty socket therefore passes neither test.
int32_t ascr_907_accept_empty1() { return !flag(kSockets[0]) && flag(kFlagE907bSeen); }
int32_t ascr_907_accept_empty2() { return !flag(kSockets[1]) && flag(kFlagE907bSeen); }
int32_t ascr_907_accept_empty3() { return !flag(kSockets[2]) && flag(kFlagE907bSeen); }
int32_t ascr_907_accept_empty4() { return !flag(kSockets[3]) && flag(kFlagE907bSeen); }
int32_t ascr_907_accept_filled1() { return flag(kSockets[0]); }
int32_t ascr_907_accept_filled2() { return flag(kSockets[1]); }
int32_t ascr_907_accept_filled3() { return flag(kSockets[2]); }
int32_t ascr_907_accept_filled4() { return flag(kSockets[3]); }
// Shared by all four item records, so one filled socket blocks the other three as well: with 2603
// set, region 9 is refused too. This keeps at most one socket filled by this route. The record,
// not this test, names the socket flag concerned.
int32_t ascr_907_accept_item426() {
  for (uint32_t f : kSockets)
    if (flag(f)) return 0;
  return item_count(1, 426) >= 1;
}

// ---- The controllers.

namespace {

constexpr uint32_t kEventEffects = 2, kEventEnd = 0x10000000, kHiddenPlaced = 0x1;
constexpr uint32_t kCallerInstalled = 0xff0000;
// Event frame numbers. The second event hides the object at 850 and shows it again at 1530, 680
// frames later.
constexpr uint16_t kE907aEnd = 490, kE907bFrame = 850, kShown = 1530;
// Reference point from which the follow rows are measured. Moving it without moving the rows by
// the same amount shifts every spark relative to the actor.
constexpr Vec4 kFollowBase = {2415, 2931, 2436, 0};
constexpr uint8_t kActorSlot = 5;

// The described effects (ours: sparks about the actor, and one glow of the second event).
using desc_recipe::Row;
constexpr Row kFollowRows[] = {
    {4, 2, 1, 1, 0x800, 1, 0, 80, 2415, 2960, 2436},
    {4, 2, 1, 2, 0x800, 1, 0, 80, 2430, 2950, 2440},
    {4, 2, 1, 3, 0x800, 1, 0, 80, 2400, 2950, 2430},
    {4, 2, 1, 1, 0x800, 1, 0, 80, 2415, 2990, 2436},
    {4, 2, 1, 2, 0x800, 1, 0, 80, 2415, 2935, 2450},
};
constexpr auto kFollow = desc_recipe::describe_all(kFollowRows);
constexpr Row kE907bRows[] = {{4, 2, 0, 1, 0x800, 1, 0, 96, 3400, 3100, 3000}};
constexpr auto kE907b = desc_recipe::describe_all(kE907bRows);

// The offset from the actor's root, kept in the still emitter's unused acceleration vector.
Vec4& follow_offset(EffectInstance* e) { return e->acceleration; }

GameObject* hidden_object() { return obj_find_numbered(6, 0x2f, 0, 0); }
// Looks the object up on every call and keeps no pointer, so a missing object or model simply
// means nothing to do. Only the hidden bit changes; other model flags survive.
void hide_object(bool hidden) {
  GameObject* o = hidden_object();
  Model* m = o ? o->model.get() : nullptr;
  if (!m) return;
  if (hidden)
    m->flags |= kModelFlagHidden;
  else
    m->flags &= ~kModelFlagHidden;
}

}  // namespace

// Update routine installed on each spark emitter of the first event. Instances with a non-zero top
// id byte are left untouched.
void ascr_907_follow_update(EffectInstance* e) {
  if ((e->id >> 24) != 0) return;
  const GameObject* owner = e->owner.get();
  // An emitter whose owner is gone, or has either bit of 0x18 set, is marked for removal and not
  // stepped again in this call.
  if (!owner || (owner->flags & 0x18)) {
    e->flags |= kEffectKillAfter;
    return;
  }
  const Model* m = owner->model.get();
  // An owner without a model leaves the emitter at its last position, but it is still stepped
  // below.
  if (m) {
    const Vec4& root = m->root.row[3];
    const Vec4& off = follow_offset(e);
    // The position is rebuilt from the root's translation row plus a fixed offset, not
    // accumulated, so it cannot drift. The offset's w is 0, so w comes from the root unchanged.
    // This must precede the step so that the step sees the current position.
    e->position = Vec4{root.x + off.x, root.y + off.y, root.z + off.z, root.w + off.w};
  }
  fx03_emitter_step_event(e);
}

// Step 0 creates the emitters and hides the placed effect category, step 1 waits for the end
// frame, and step 2 is idle. A skipped event takes the first branch at any step and makes that
// category visible again.
void E907A_EFFECT_CONTROL(ControllerState* state) {
  EffectManager& fx = g_EffectManager;
  if (ascr_event_skipped()) {
    fx.hidden_categories &= ~kHiddenPlaced;
    return;
  }
  if (state->step == 0) {
    // Without an actor in slot 5 no emitter is made, yet the step still advances, so creation is
    // tried only once.
    if (GameObject* actor = ascr_event_slot(kActorSlot)) {
      const uint32_t at = ascr_console_table(kFollow.d);
      // The table is reached through a console address, which has to be converted to a host
      // pointer before indexing. Address 0 gives a null list, and the loop then does nothing.
      const auto* list = at ? emu::to_ptr<const EffectDescription>(at) : nullptr;
      for (uint32_t i = 0; list && i < std::size(kFollowRows); ++i) {
        const EffectDescription* d = list + i;
        EffectInstance* e =
            effect_create(d->bank | uint32_t(d->entry) << 8 | kCallerInstalled, kAscr907FollowMask);
        // One failed creation skips only that row; the remaining sparks are still tried.
        if (!e) continue;
        e->update = effect_routine_id(ascr_907_follow_update);
        e->owner = actor;
        fx03_init_emitter(e, d);
        // Must come after the initialiser, because it reads the position found there. An emitter
        // at 2430, 2950, 2440 gets the offset 15, 19, 4.
        follow_offset(e) = Vec4{e->position.x - kFollowBase.x, e->position.y - kFollowBase.y,
                                e->position.z - kFollowBase.z, 0};
      }
    }
    fx.hidden_categories |= kHiddenPlaced;
    state->step = 1;
    return;
  }
  // The test is "at or after" 490, so a frame counter that jumps past that value still ends the
  // effects and restores the hidden category.
  if (state->step == 1 && progress().event_frame >= kE907aEnd) {
    effect_end_category(kEventEnd);
    fx.hidden_categories &= ~kHiddenPlaced;
    state->step = 2;
  }
}

// Spawns the glow once, at the first call on or after frame 850; moving to step 1 blocks a repeat.
void E907B_EFFECT_CONTROL(ControllerState* state) {
  if (state->step != 0 || progress().event_frame < kE907bFrame) return;
  ascr_desc_spawn(kE907b.d, kEventEffects);
  state->step = 1;
}

void E907B_OBJ_TRANS_CONTROL(ControllerState* state) {
  // Showing the object comes first and ignores the step, so an event that ends before frame 1530
  // cannot leave it hidden.
  if (ascr_event_over()) {
    hide_object(false);
    return;
  }
  const uint16_t frame = progress().event_frame;
  // Both changes need the exact frame, unlike the glow above, and the step enforces their order:
  // hide at 850, then show at 1530.
  if (state->step == 0 && frame == kE907bFrame) {
    hide_object(true);
    state->step = 1;
  } else if (state->step == 1 && frame == kShown) {
    hide_object(false);
    state->step = 2;
  }
}
