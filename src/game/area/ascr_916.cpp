// Area 0x916: the hall of area 0x906 again, now with the four sockets of area 0x907 and the
// light orb of its event.
#include <cstring>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// The flags come in pairs: a key flag makes an event possible and a seen flag rules it out again.
// 352 and 342 serve E1, 3072 and 536 serve T1, 2598 and 1480 serve T0.
constexpr uint32_t kFlagE1Seen = 342, kFlagE1Key = 352, kFlagOpen = 522, kFlagT1Seen = 536;
constexpr uint32_t kFlagRaised = 1601, kFlagSpawnC = 3076, kFlagExit917 = 3075;
constexpr uint32_t kFlagT1Key = 3072, kFlagT0Seen = 1480, kFlagT0Key = 2598;
constexpr uint32_t kFlagItemGiven = 2597, kFlagPickup = 2354, kFlagPickupOpen = 1580;
constexpr uint32_t kFlagPlayerHeld = 11;
// Flag n - 1 belongs to part group n. Area 0x917 shows its own groups from the same four flags
// through ascr_916_socket_groups.
constexpr uint32_t kSockets[4] = {2601, 2602, 2603, 2604};
constexpr int32_t kEventFile = 845;
constexpr int32_t kChargeItem = 321;

constexpr AreaEntryPoint kEntries[] = {{2900, 2500, 2600, 3072},
                                       {2240, 2500, 3320, 2048},
                                       {2200, 2500, 1700, 0},
                                       {1940, 2500, 3230, 3510}};
// Positions and keys are ours.
constexpr AreaObjectRecord kTableA[] = {
    {0, 5, 0x28, 0, 0, 1, {}, 0, 2600, 2500, 2800}, {0, 5, 0x56, 0, 0, 1, {}, 0, 2400, 2500, 2500},
    {0, 6, 0x44, 0, 0, 1, {}, 0, 2700, 2500, 2300}, {0, 6, 0x45, 0, 0, 1, {}, 0, 2500, 2500, 2300},
    {0, 6, 0x46, 0, 0, 1, {}, 0, 2300, 2500, 2300}, {-1},
};
// Present on arrival while flag 2598 is set, and also spawned by the T916A controller when its
// event ends.
constexpr AreaObjectRecord kTableB[] = {{0, 5, 0x58, 0, 0, 1, {}, 0, 2570, 2500, 2090}, {-1}};
constexpr AreaObjectRecord kTableC[] = {{0, 5, 0x58, 1, 0, 1, {}, 0, 2350, 2500, 2180}, {-1}};
// Regions are ours where none is given.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x919, 0}, 0, 1, kAccept906Flag522Set},
    {1, {0x914, 1}, 0, 2, 0},
    {1, {0x917, 2}, 0, 0, kAccept916Exit917},
    {18, {5, uint16_t(kFlagExit917)}, 0, 3, kAccept916Socket1Set},
    {2, {9, 0}, 0, 3, kAccept916Socket1Clear},
    {2, {4, 0}, 0, 8, kAccept916Socket2Set},
    {2, {9, 0}, 0, 8, kAccept916Socket2Clear},
    {2, {4, 0}, 0, 9, kAccept916Socket3Set},
    {2, {9, 0}, 0, 9, kAccept916Socket3Clear},
    {2, {4, 0}, 0, 10, kAccept916Socket4Set},
    {2, {9, 0}, 0, 10, kAccept916Socket4Clear},
    {2, {4, 0}, 0, 11, 0},
    {0, {1, 0}, 0, 0, kAccept916E1},
    {2, {3, 0}, 0, 6, kAccept906Flag522Clear},
    {5, {1, 0}, 0, 0, kAccept916T1},
    {18, {0, uint16_t(kFlagT1Key)}, 0, 4, kAccept916Flag536Clear},
    {2, {1, 0}, 0, 4, kAccept916Flag536Set},
    {5, {0, 0}, 0, 0, kAccept916T0},
    {8, {0, 424, 1, uint16_t(kFlagT0Key)}, 0, 5, kAccept916Item424},
    {2, {2, 0}, 0, 5, kAccept916Msg2},
    {2, {6, 0}, 0, 5, kAccept916Msg6},
    {3, {uint16_t(kFlagPickup), 0, 0x1a8, 1}, 0, 5, kAccept916Pickup},
    {17, {3, 0}, 0, 3, kAcceptFlag6},
    {2, {7, 0}, 0, 7, kAccept906Flag352Set},
    {13, {0, 0}, 0, 14, 0},
    {13, {1, 0}, 0, 13, 0},
    {13, {2, 0}, 0, 12, 0},
    {13, {2, 0}, 0, 15, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr916Prefetch0, kAscr916Prefetch1, kAscr916Prefetch2}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE916bEffect, "E916B_EFFECT_CONTROL"},
    {kCtlT916aCamera, "T916A_CAMERA_CONTROL"},
    {kCtlT916bCamera, "T916B_CAMERA_CONTROL"},
    {kCtlE916bNextArea, "E916B_NEXT_AREA_READ"},
    {},
};
constexpr TriggerView kView = {{1985.35f, 2693.54f, 3075.64f}, 3910, 1776, 0, {}, 472.3f};

// Prefetch lists are ours.
constexpr int32_t kTo919a[] = {919, 406, 481, -1};
constexpr int32_t kTo919b[] = {919, 920, 406, 481, -1};
constexpr int32_t kTo914[] = {914, 406, 481, -1};
constexpr int32_t kTo917[] = {917, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

// Clearing flag 3076 is what makes this happen once, as the running branch of ascr_916_main
// requires it. Item 321 is taken away and character 2 loses the weapon level in the same stroke; a
// missing character record is tolerated.
void spawn_table_c() {
  area_spawn_objects(kTableC);
  game_flag_clear(kFlagSpawnC);
  item_remove(2, kChargeItem);
  if (CharacterRecord* c = pl_char_record(2)) c->weapon_level = 0;
}

}  // namespace

// Four candidate lists, of which the first is empty. The second reads 919 alone, and the last two
// add 920.
void ascr_916_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo919a, kTo919b, kTo919b}); }
void ascr_916_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo914, kTo914, kTo914}); }
void ascr_916_prefetch_2() { loader_next_area_read(kTo917); }

void ascr_916_socket_groups() {
  // Groups count from 1 and the array from 0: group 1 follows flag 2601 and group 4 follows 2604.
  // Clear flags hide their groups, so a call brings all four up to date in both directions.
  for (uint32_t n = 1; n <= 4; ++n) ascr_stage_group_show(n, flag(kSockets[n - 1]));
}

void ascr_916_main() {
  if (g_AreaState.step != 0) {
    // Runs only at step 1 exactly, and needs the raised flag 1601 as well as the request flag
    // 3076. Other nonzero steps do nothing.
    if (g_AreaState.step == 1 && flag(kFlagRaised) && flag(kFlagSpawnC)) spawn_table_c();
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kTableA);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  // Done at setup only. A socket flag that changes later does not alter the groups through this
  // function until the area is set up again.
  ascr_916_socket_groups();
  if (flag(kFlagT0Key)) area_spawn_objects(kTableB);
  // Rebuilds the object on a later visit from lasting flags. It calls the spawn directly, so the
  // item and the weapon level are not touched as they are in spawn_table_c.
  if (flag(kFlagRaised) && flag(kFlagE1Seen)) area_spawn_objects(kTableC);
}

void ascr_916_event_setup() {
  ProgressRecord& p = progress();
  // E1 is asked for only when it can still be accepted: the same two flags are tested again in
  // ascr_916_accept_e1. The party request goes with it.
  if (!flag(kFlagE1Seen) && flag(kFlagE1Key)) {
    p.mask_a |= 0x2;
    ascr_party_request();
  }
  // Bit 0 stays requested until flag 522 is set and bit 1 until 536 is set, independently of each
  // other. Triggers are registered last, after the event file has been requested.
  if (!flag(kFlagOpen)) p.mask_b |= 0x1;
  if (!flag(kFlagT1Seen)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_916_accept_exit917() { return flag(kFlagExit917); }
int32_t ascr_916_accept_socket1_set() { return flag(kSockets[0]); }
int32_t ascr_916_accept_socket1_clear() { return !flag(kSockets[0]); }
int32_t ascr_916_accept_socket2_set() { return flag(kSockets[1]); }
int32_t ascr_916_accept_socket2_clear() { return !flag(kSockets[1]); }
int32_t ascr_916_accept_socket3_set() { return flag(kSockets[2]); }
int32_t ascr_916_accept_socket3_clear() { return !flag(kSockets[2]); }
int32_t ascr_916_accept_socket4_set() { return flag(kSockets[3]); }
int32_t ascr_916_accept_socket4_clear() { return !flag(kSockets[3]); }
// Both refusals come before any write. On acceptance emset becomes 4 and flag 11 is set, but the
// seen flag 342 is not set here.
int32_t ascr_916_accept_e1() {
  if (flag(kFlagE1Seen) || !flag(kFlagE1Key)) return 0;
  g_AreaState.emset = 4;
  game_flag_set(kFlagPlayerHeld);
  return 1;
}
int32_t ascr_916_accept_t1() { return !flag(kFlagT1Seen) && flag(kFlagT1Key); }
int32_t ascr_916_accept_flag536_clear() { return !flag(kFlagT1Seen); }
int32_t ascr_916_accept_flag536_set() { return flag(kFlagT1Seen); }
// Marks itself seen while accepting, so a second call refuses. Only ascr_916_accept_pickup clears
// flag 1480 again in this area.
int32_t ascr_916_accept_t0() {
  if (flag(kFlagT0Seen) || !flag(kFlagT0Key)) return 0;
  game_flag_set(kFlagT0Seen);
  return 1;
}
// Needs flags 2597 and 2598 clear and at least one of item 424 in hand. Success clears flag 2354,
// the one the pickup trigger record names.
int32_t ascr_916_accept_item424() {
  if (flag(kFlagItemGiven) || flag(kFlagT0Key) || item_count(0, 424) < 1) return 0;
  game_flag_clear(kFlagPickup);
  return 1;
}
// This message and the next split the case where flag 2598 is clear: 2597 clear gives this one,
// 2597 set the other. With 2598 set neither is accepted.
int32_t ascr_916_accept_msg2() { return !flag(kFlagItemGiven) && !flag(kFlagT0Key); }
int32_t ascr_916_accept_msg6() { return !flag(kFlagT0Key) && flag(kFlagItemGiven); }
// Undoes the placing: 2598 and 1480 are cleared together, so T0 can be accepted again once 2598 is
// set anew. Clearing only 2598 would leave T0 marked as seen.
int32_t ascr_916_accept_pickup() {
  if (!flag(kFlagPickupOpen) || flag(kFlagItemGiven) || !flag(kFlagT0Key) || flag(kFlagOpen))
    return 0;
  game_flag_clear(kFlagT0Key);
  game_flag_clear(kFlagT0Seen);
  return 1;
}

void E916B_EFFECT_CONTROL(ControllerState* state) {
  constexpr uint32_t kOrbId = 0x191f0230, kEventEffects = 2;
  static constexpr uint16_t kPhases[5] = {20, 20, 30, 20, 20};
  constexpr float kRadius = 28.0f;
  constexpr uint16_t kNoRisingGlows = 1;
  // Skipping the event leaves the step untouched and creates no orb.
  if (ascr_event_skipped()) return;
  // Step 0 falls through to the frame test in the same call, so no frame is lost if the controller
  // first runs at or after frame 510.
  if (state->step == 0) state->step = 1;
  if (state->step != 1 || progress().event_frame < 510) return;
  // Advanced before the creation is tried, so a failed effect_create is not repeated on later
  // calls.
  state->step = 2;
  EffectInstance* e = effect_create(kOrbId, kEventEffects);
  if (!e) return;
  // The parameters are plain bytes with mixed contents: the five phase lengths fill bytes 0 to 9,
  // the radius 12 to 15 and the last value 30 to 31. Copying avoids any alignment demand.
  std::memcpy(e->parameters + 12, &kRadius, sizeof kRadius);
  e->position = Vec4{2350.19f, 2693.48f, 2176.73f, 1};
  std::memcpy(e->parameters, kPhases, sizeof kPhases);
  // The frame counter's low byte as created is the orb's child mask.
  std::memcpy(e->parameters + 30, &kNoRisingGlows, sizeof kNoRisingGlows);
}

// Until the event is over this hands its own state to the controller of area 0x906. Once it is
// over, table B is spawned instead and that controller is no longer called.
void T916A_CAMERA_CONTROL(ControllerState* state) {
  if (ascr_event_over()) {
    area_spawn_objects(kTableB);
    return;
  }
  T906A_CAMERA_CONTROL(state);
}

void T916B_CAMERA_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{2823.77f, 2684.69f, 3092.91f}, 0xe7d, 0xedb, 0, 478.3f};
  ascr_camera_control(state, kCut);
}

void E916B_NEXT_AREA_READ(ControllerState* state) {
  // The list is chosen from options[0] on each call: nonzero also reads 920 behind 919.
  ascr_next_area_read_control(state, 1, game_record().options[0] ? kTo919b : kTo919a);
}
