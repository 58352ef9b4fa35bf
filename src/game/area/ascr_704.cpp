// Area 0x704: the shaft below the lift room. Its first 'T' event takes the lift down; its second
// scrolls the wall away once the shaft's puzzle is solved, and a way leads on to stage 0xB.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr uint32_t kFlagLiftSeen = 455, kFlagLoaded = 461, kFlagWallGone = 515;
constexpr uint32_t kFlagAsked = 3073, kFlagExit = 3072, kFlagScrollReady = 3078;
constexpr uint32_t kFlagScrollDone = 3079;
constexpr uint32_t kFlagPassage = 694, kFlagUsed = 2600, kFlagTried = 3080, kFlagStageB = 3181;
constexpr uint32_t kFlagStageBFirst = 1169, kFlagStageBLast = 1182, kFlagDoorsHeld = 130;
constexpr int32_t kItem = 396, kPickup = 2189;
constexpr int32_t kEventFile = 869;
constexpr uint32_t kWallGroup = 2, kScrollGroup = 3;
constexpr uint8_t kGlintDoor = 2, kGlintStyle = 0x80;
// This lies 145 beyond the third entry in z, 1895 against 1750; that entry has index 2, the door
// for which the glint is spawned.
constexpr Vec4 kGlintAt = {1300, 505, 1895, 1};
constexpr uint32_t kGlintSound = 0x04001a03;

constexpr AreaEntryPoint kEntries[] = {
    {1000, 505, 500, 0}, {1000, -195, 1600, 0x800}, {1300, 505, 1750, 0x800}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 20, 0, 0, 1, {}, 0, 800, 505, 800},    {0, 5, 20, 0, 1, 1, {}, 0, 1200, 505, 800},
    {0, 5, 20, 0, 2, 1, {}, 0, 1000, -195, 1400}, {0, 5, 177, 2, 0, 1, {}, 0, 1000, 505, 1000},
    {0, 5, 69, 0, 0, 1, {}, 0, 1000, 505, 300},   {0, 5, 95, 0, 0, 1, {}, 0, 600, 505, 1200},
    {0, 7, 1, 0, 0, 1, {}, 0, 700, 505, 1500},    {0, 7, 1, 0, 1, 1, {}, 0, 850, 505, 1500},
    {0, 7, 1, 0, 2, 1, {}, 0, 1000, 505, 1500},   {0, 7, 1, 0, 3, 1, {}, 0, 1150, 505, 1500},
    {0, 7, 1, 0, 4, 1, {}, 0, 1300, 505, 1500},   {0, 5, 225, 0, 0, 1, {}, 0, 1000, 505, 1000},
    {0, 6, 129, 0, 0, 1, {}, 0, 1400, 505, 1200}, {-1},
};
// Condition indices, message and question numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x709, 0}, 0, 1, kAccept704Exit709},
    {1, {0x703, 1}, 0, 2, kAccept704Exit703},
    {1, {0xb00, 0}, 0, 3, kAccept704ExitB00},
    {18, {0, uint16_t(kFlagAsked)}, 0, 4, kAccept704Question},
    {5, {0, 0}, 0, 4, kAccept704T704a},
    {5, {1, 0}, 0, 5, kAccept704T704b},
    {2, {2, 0}, 0, 6, kAccept704Msg2},
    {8, {0, uint16_t(kItem), 0, uint16_t(kFlagUsed)}, 0, 6, kAccept704ItemCheck},
    {9, {2, 0}, 0, 3, kAccept704PuzzleRegion},
    {9, {2, 0}, 0, 0, kAccept704Puzzle},
    {19, {uint16_t(kFlagTried), 0}, 0, 7, kAccept704SetFlag},
    {3, {uint16_t(kPickup), 0, uint16_t(kPickup), 1}, 0, 8, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {0, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 11, 0},
    {-1},
};
// The count takes in the closing -1: 15 records and the end mark.
static_assert(std::size(kTriggers) == 16);
constexpr AreaExitHookTable kCallbacks = {{kAscr704Prefetch0, kAscr704Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT704aElevator, "T704A_ELEVATOR_CONTROL"},
    {kCtlT704bScroll, "T704B_SCROLL_CONTROL"},
    {kCtlT704bEffect, "T704B_EFFECT_CONTROL"},
    {},
};
// Ours.
constexpr TriggerView kView = {{1000, 800, 200}, 0xf80, 0, 0, {}, 472.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x050b0002, 1000, 40, 1000, {}}, {0xff, 0, 0, 0, {}}};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr int32_t kSlot0Set0[] = {864, 389, 865, 923, 1210, 866, 406, 481, -1};
constexpr int32_t kSlot0Set12[] = {864, 865, 866, 406, 481, -1};
constexpr int32_t kSlot1[] = {767, 365, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held() { return item_count(1, kItem) > 0; }

}  // namespace

void ascr_704_prefetch_0() {
  ascr_prefetch_by_set({kSlot0Set0, kSlot0Set12, kSlot0Set12, nullptr});
}
void ascr_704_prefetch_1() { loader_next_area_read(kSlot1); }

void ascr_704_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  area_spawn_kind30(kHookPoint, 1);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  // The wall group stays hidden until flag 2600 is set; accept_item_check shows it during a visit.
  // Once flag 515 is set both groups are hidden, whatever 2600 says, and flag 130 is no longer set
  // here.
  if (!flag(kFlagUsed)) ascr_stage_group_show(kWallGroup, false);
  if (flag(kFlagWallGone)) {
    ascr_stage_group_show(kWallGroup, false);
    ascr_stage_group_show(kScrollGroup, false);
  } else {
    game_flag_set(kFlagDoorsHeld);
  }
  const bool seen = flag(kFlagLiftSeen);
  effect_set_layer_switch(seen ? 1 : 0);
  light_set_param(2, 1, seen ? 0 : 1);
  light_set_param(1, 2, 0);
  // The glint and its sound belong to an arrival by door 2 only. The sound's parameter is the area
  // number shifted by four bits, so 0x704 gives 0x7040.
  if (ascr_current_door() == kGlintDoor) {
    fx11_spawn_glint(&kGlintAt, kGlintStyle);
    se_request(kGlintSound, int32_t(uint32_t(g_AreaState.area) << 4), &kGlintAt, 0, 0, 0, 0);
  }
}

void ascr_704_event_setup() {
  // Bit 0 goes by flag 461, not by the 455 that accept_t704a tests.
  if (!flag(kFlagLoaded)) progress().mask_b |= 0x1;
  if (!flag(kFlagWallGone)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_704_accept_exit709() { return flag(kFlagPassage); }
int32_t ascr_704_accept_exit703() { return flag(kFlagExit); }
int32_t ascr_704_accept_question() { return !flag(kFlagAsked); }
int32_t ascr_704_accept_t704a() { return !flag(kFlagLiftSeen) && flag(kFlagAsked); }
int32_t ascr_704_accept_t704b() { return !flag(kFlagWallGone) && flag(kFlagScrollReady); }
int32_t ascr_704_accept_msg2() { return !flag(kFlagUsed); }
// Accepting also shows the wall group, which the set-up hid while flag 2600 was clear. A refusal
// leaves the stage untouched.
int32_t ascr_704_accept_item_check() {
  if (flag(kFlagUsed) || !held()) return 0;
  ascr_stage_group_show(kWallGroup, true);
  return 1;
}
int32_t ascr_704_accept_puzzle_region() { return !flag(kFlagWallGone) && flag(kFlagUsed); }
// Accepting uses up flag 3080, so the next call returns 0 until that flag is set again. Whoever
// calls this must therefore act on a 1, as asking twice loses it.
int32_t ascr_704_accept_puzzle() {
  if (flag(kFlagWallGone) || !flag(kFlagUsed) || !flag(kFlagTried)) return 0;
  game_flag_clear(kFlagTried);
  return 1;
}
int32_t ascr_704_accept_set_flag() { return !flag(kFlagTried) && !flag(kFlagUsed); }
int32_t ascr_704_accept_exit_b00() {
  if (!flag(kFlagStageB)) return 0;
  // Accepting the way to stage 0xB clears the 14 flags from 1169 to 1182, both ends included.
  // Without flag 3181 they are left as they are.
  for (uint32_t f = kFlagStageBFirst; f <= kFlagStageBLast; ++f) game_flag_clear(f);
  return 1;
}

// ---- The controllers.

namespace {

AreaElevator g_lift;
constexpr AreaElevatorParams kLift = {60, 300, -0.5f, -0.02f, -3.0f, 0, 1, nullptr, true, 2, 1};

constexpr uint16_t kScrollStart = 30;
// The speed grows by 0.02 a pass from 0 to 1.5, which takes about 75 passes and covers 55.5; the
// other 259.5 at full speed takes 173 more. The slide thus lasts about 248 passes and, begun at
// frame 30, ends near frame 278.
constexpr float kScrollEnd = -315.0f, kScrollAcceleration = -0.02f, kScrollTopSpeed = -1.5f;
// Shared by the scroll controller, which writes it, and ascr_704_scroll_matrix, which hands it
// out. It keeps its last value after the slide and is made the identity again only when the
// controller next starts.
Mat4 g_scroll;
float g_scroll_speed;

}  // namespace

void T704A_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }

// The wall slides down with the event and stays down: the controller runs on to the event's end.
void T704B_SCROLL_CONTROL(ControllerState* state) {
  if (state->step == 0) {
    // The test is "at or after", so a controller first called later than frame 30 still starts.
    // This pass only resets the matrix; the movement begins on the next.
    if (progress().event_frame >= kScrollStart) {
      state->step = 1;
      g_scroll = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
      g_scroll_speed = 0.0f;
    }
  } else if (g_scroll.row[3].y > kScrollEnd) {
    // The old speed is applied before it is raised, so the first moving pass adds 0. As the end is
    // tested before each step, the wall may stop up to one step, about 1.5, below -315.
    g_scroll.row[3].y += g_scroll_speed;
    if (g_scroll_speed > kScrollTopSpeed) g_scroll_speed += kScrollAcceleration;
    // The model in slot 0 moves both groups, the one in slot 1 only the scroll group. Either may
    // be absent, and the matrix still advances.
    if (StageModel* first = scr_slot_model(0)) {
      scr_group_set_param(first, kWallGroup, g_scroll);
      scr_group_set_param(first, kScrollGroup, g_scroll);
    }
    if (StageModel* second = scr_slot_model(1)) scr_group_set_param(second, kScrollGroup, g_scroll);
  }
  // Tested on every pass and at either step, so flag 3079 hides both groups even if the slide has
  // not reached its end.
  if (game_flag_test(kFlagScrollDone)) {
    ascr_stage_group_show(kWallGroup, false);
    ascr_stage_group_show(kScrollGroup, false);
  }
}

// Returns a reference to the live matrix, so a caller sees it change as the slide goes on.
const Mat4& ascr_704_scroll_matrix() { return g_scroll; }

void T704B_EFFECT_CONTROL(ControllerState* state) {
  // The block starts at description 0, so the masks stand for 0 and then 1. The first comes 5
  // frames after the scroll starts, the second shortly before the slide ends.
  static constexpr AreaDescStep kSteps[] = {{35, 0x1}, {265, 0x2}};
  ascr_area_desc_steps(state, 0, kSteps, std::size(kSteps));
}
