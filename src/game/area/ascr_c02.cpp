// Area 0xC02: the hall of the two chains. Its two 'E' events mark the stage parts they bring
// down; its 'T' event waits, the world frozen, until no enemy and no effect is left, then cuts
// the camera twice and swaps the hall's part groups.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Runs the hall through three events in order, held together by progress flags. The accept
// functions of the two 'E' events also mark the falling stage parts, and the second needs flag
// 3073 first. The 'T' event needs the second to have been seen and then a quiet hall, judged
// through a wait state that set-up resets. During it, separate controllers drive the camera, the
// dust and the swap of part groups.
constexpr uint32_t kFlagE0Seen = 373, kFlagE1Seen = 374, kFlagTSeen = 549;
constexpr uint32_t kFlagOpened = 3072, kFlagChainDown = 3073, kFlagAsked = 3076;
constexpr int32_t kEventFile = 959;
constexpr float kDrawRange = 1200.0f;
constexpr uint32_t kFallenPart = 0x40;
constexpr uint32_t kE0Part = 35, kE1Part = 3;

constexpr AreaEntryPoint kEntries[] = {{2280, 500, 2075, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {{0, 6, 0x9c, 0, 0, 1, {}, 0, 1722, 1300, 1865.5f}, {-1}};
// Condition indices of the events and the exit are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 4, kAcceptC02E0},
    {0, {1, 0}, 0, 5, kAcceptC02E1},
    {5, {0, 0}, 0, 6, kAcceptC02Delay},
    {1, {0xc03, 0}, 0, 7, kAcceptCFlag3076Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 1, kAcceptCFlag549Set},
    {2, {1, 0}, 0, 2, 0},
    {2, {2, 0}, 0, 3, kAcceptCFlag549Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTc02aCamera, "TC02A_CAMERA_CONTROL"},
    {kCtlTc02aEffect, "TC02A_EFFECT_CONTROL"},
    {kCtlEc02aScr, "EC02A_SCR_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, true, {1600, 550, 1870}, 99991},
    {0x1106080f, 1, true, {1600, 550, 2130}, 99991},
};

// Outlives a single visit, so the set-up step has to reset it before the accept function uses it
// again.
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_c02_main() {
  if (g_AreaState.step != 0) {
    // Every step after set-up comes here, keeping the two sounds that set-up started.
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  effect_set_draw_range(kDrawRange);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_freeze_wait_reset(g_wait);
}

void ascr_c02_event_setup() {
  ProgressRecord& p = progress();
  // The mask bits follow the event numbers in the triggers: bit 0 of mask_a for E0, bit 1 for E1,
  // and bit 0 of mask_b for T0. Each 'E' event asks for its own resource because either may still
  // be unseen when the other is done.
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(2, 26, nullptr);
  }
  if (!flag(kFlagE1Seen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(2, 26, nullptr);
  }
  if (!flag(kFlagTSeen)) p.mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting has a side effect: the part is marked in the same call that answers 1. The seen flag
// is tested first so that a finished event leaves the part alone.
int32_t ascr_c02_accept_e0() {
  if (flag(kFlagE0Seen)) return 0;
  ascr_stage_part_flag(0, kE0Part, kFallenPart);
  return 1;
}

// Besides being unseen, this one needs flag 3073, so part 3 stays unmarked until that flag is set.
int32_t ascr_c02_accept_e1() {
  if (flag(kFlagE1Seen) || !flag(kFlagChainDown)) return 0;
  ascr_stage_part_flag(0, kE1Part, kFallenPart);
  return 1;
}

int32_t ascr_c02_event_delay_accept() {
  // The 0x1a looked for is the 26 requested for the 'E' events. With that object gone but effects
  // still counted in the accumulator, this stays false and the wait goes on.
  const bool settled = !flag(kFlagTSeen) && flag(kFlagE1Seen) && !obj_find(2, 0x1a, 0) &&
                       g_EffectManager.work.accumulator == 0;
  return ascr_freeze_wait_pass(g_wait, settled);
}

// ---- Event T0.

namespace {

constexpr float kFocal = 470.3f;
constexpr AreaCameraCut kCutA = {{2019.44f, 1057.79f, 2284.31f}, 0xd6, 0x298, 0, kFocal};
constexpr AreaCameraCut kCutB = {{1965.65f, 1309.48f, 2018.32f}, 0xdaa, 0x534, 0, kFocal};
// The second cut takes over at 210; until then the first one holds.
constexpr AreaTimedCut kCuts[] = {{0, &kCutA}, {210, &kCutB}};
constexpr uint32_t kHiddenGroup = 3;
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {141, 406, 481, -1};

// The dust of the falling chain (ours but for the count).
using desc_recipe::Row;
constexpr Row kRows[] = {
    {4, 0, 1, 2, 0x800, 1, 0, 48, 1722, 1250, 1865},
    {4, 0, 1, 2, 0x800, 1, 0, 48, 1780, 1200, 1900},
    {4, 0, 1, 3, 0x800, 1, 0, 40, 1660, 1200, 1830},
    {4, 0, 0, 1, 0x800, 1, 0, 64, 1722, 1100, 1865},
    {4, 0, 0, 1, 0x800, 1, 0, 64, 1700, 900, 1880},
    {4, 0, 4, 1, 0x800, 1, 0, 64, 1722, 700, 1865},
    {4, 0, 4, 1, 0x800, 1, 0, 64, 1740, 520, 1850},
};
constexpr auto kDust = desc_recipe::describe_all(kRows);
// 0x7f has seven bits set, as many as kRows has rows; keep the two in step when adding or removing
// dust.
constexpr AreaDescStep kDustStep[] = {{305, 0x7f}};

constexpr uint16_t kShowFirst = 1, kShowSecond = 1124;

void first_model_group(uint32_t group, bool shown) { ascr_stage_model_group_show(0, group, shown); }

// The exact reverse of the swap made on frame 1, so groups 1 and 2 are not left showing together.
void open_hall() {
  first_model_group(2, true);
  first_model_group(1, false);
}

}  // namespace

void TC02A_CAMERA_CONTROL(ControllerState* state) {
  // Group 3 is hidden and the next area's read begun while the step is still 0, ahead of the
  // camera cuts.
  if (state->step == 0) {
    first_model_group(kHiddenGroup, false);
    loader_next_area_read(kNext);
  }
  ascr_camera_timed(state, kCuts);
}

void TC02A_EFFECT_CONTROL(ControllerState* state) { ascr_desc_steps(state, kDust.d, kDustStep); }

void EC02A_SCR_CONTROL(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  if (frame == kShowFirst) {
    first_model_group(1, true);
    first_model_group(2, false);
  }
  // Comes after the frame 1 swap so that the open hall wins if flag 3072 is already set then. The
  // flag also opens the hall when frame 1124 itself is never seen, as the frame test is for
  // equality.
  if (frame == kShowSecond || flag(kFlagOpened)) open_hall();
}
