// Area 0xA00: the quay where the crossing starts. Three sounds, a water surface that is not
// drawn during the first event, and that event: the carrier pulls away with the player and the
// companion on it while the wind rises and falls again.
#include <iterator>

#include "base/calc.h"
#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_water_pool.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/player/player_services.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagE0Seen = 329, kFlagT0Seen = 519, kFlagCrossed = 3072, kFlagSign = 814;
constexpr int32_t kEventFile = 1232;
constexpr float kDrawRange = 800.0f;
constexpr float kCarry = -1.5111111f;

constexpr AreaEntryPoint kEntries[] = {{4200, 0, 6400, 0x800}};
// Positions but the first's are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x4b, 0, 0, 1, {814}, 0, 4650, 0, 5600},
    {0, 5, 0x99, 0, 0, 1, {}, 0, 4600, 0, 6300},
    {0, 5, 0x56, 0, 0, 1, {}, 0, 4300, 0, 6000},
    {0, 5, 0x32, 0, 0, 1, {}, 0, 4000, 0, 6200},
    {-1},
};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAcceptA00HookInstall},
    {1, {0xa02, 0}, 0, 2, kAcceptA00Flag3072Set},
    {13, {0, 0}, 0, 3, 0},
    {2, {0, 0}, 0, 4, kAcceptA00Flag814Clear},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrA00Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTA00aCamera, "TA00A_CAMERA_CONTROL"},
    {kCtlEA00aEffect, "EA00A_EFFECT_CONTROL"},
    {kCtlTA00aEffect, "TA00A_EFFECT_CONTROL"},
    {},
};
constexpr float kSoundReach = 99990;
// The first two sounds have a position and a reach; the third has its bool false and an empty
// position, so no place is given for it.
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, true, {4644, 14, 4515}, kSoundReach},
    {0x1106080f, 1, true, {3728, 14, 6567}, kSoundReach},
    {0x1206080f, 2, false, {}},
};
// Ours: the harbour water in front of the quay.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(3000, 3000, 6000, 9000, -20), WaterSurface{}};

constexpr SwayParams kSwayA = {3888, 30, 0, 0.25f, 0.15f, 0.35f, 0.01f, 0.01f};
constexpr SwayParams kSwayB = {3888, 30, 0, 0.25f, 4.0f, 0.7f, 0.01f, 0.05f};

// Ours: the file list of the exit prefetch.
constexpr int32_t kPrefetch[] = {1233, 406, 481, -1};

// The event's descriptions (ours): spray and mist about the carrier's path.
using desc_recipe::Row;
// The index spreads the rows: x cycles through four columns, y through three heights, and z falls
// by 60 per row. Row 5 gives x 4600 - 1 * 40 = 4560, y 20 + 2 * 10 = 40 and z 6200 - 300 = 5900.
constexpr auto row(uint32_t i, uint8_t kind) {
  return Row{4,
             0,
             kind,
             1,
             0x800,
             1,
             0,
             48,
             4600 - float(i % 4) * 40,
             20 + float(i % 3) * 10,
             6200 - float(i) * 60};
}
// Order matters: rows 0 to 2 are kind 0 and rows 3 to 13 kind 1, and EA00A_EFFECT_CONTROL names
// the two groups by these index pairs. Moving a row across the border would change when it starts.
constexpr Row kERows[] = {row(0, 0),  row(1, 0),  row(2, 0),  row(3, 1), row(4, 1),
                          row(5, 1),  row(6, 1),  row(7, 1),  row(8, 1), row(9, 1),
                          row(10, 1), row(11, 1), row(12, 1), row(13, 1)};
constexpr auto kEList = desc_recipe::describe_all(kERows);
constexpr Row kTRows[] = {row(0, 1), row(1, 1), row(2, 0), row(3, 1), row(4, 0),
                          row(5, 1), row(6, 0), row(7, 1), row(8, 0), row(9, 1)};
constexpr auto kTList = desc_recipe::describe_all(kTRows);
// The first numbers rise from 12 to 130. The second ones share no bit and together make 0x3ff, ten
// bits for the ten rows of kTRows, so the two tables have to be changed together.
constexpr AreaDescStep kTSteps[] = {{12, 0x3},   {58, 0x4},    {67, 0x10},
                                    {85, 0x8},   {107, 0x100}, {110, 0x40},
                                    {113, 0x80}, {116, 0x20},  {130, 0x200}};

// Both windows are exactly kBlendSpan frames long. The span is the divisor in blend_angle, so a
// window moved or stretched without it would no longer end on a full quarter turn.
constexpr uint16_t kBlendIn = 2860, kBlendInEnd = 2890, kBlendOut = 2920, kBlendOutEnd = 2950;
constexpr uint16_t kGustFrame = 2859;
constexpr int32_t kBlendSpan = 30, kQuarterTurn = 1024;

constexpr uint32_t kActorMotion = 48, kActorMotionFlags = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }

// A quarter turn over the span: the blend weight goes 0 -> 1 (sine) or 1 -> 0 (cosine).
int32_t blend_angle(uint16_t frame, uint16_t from) {
  // The frame is widened to signed before the subtraction, and the multiplication comes before the
  // division to keep precision. Frame 2875 from 2860 gives 15 * 1024 / 30 = 512, half the quarter
  // turn; frame 2890 gives the full 1024.
  return (int32_t(frame) - from) * kQuarterTurn / kBlendSpan;
}

}  // namespace

// Address zero is turned into a null pointer, which main tests before converting the pointer back
// to an address for the stage data.
WaterSurface* ascr_a00_waters() {
  const uint32_t at = ascr_console_table(kWaters);
  return at ? emu::to_ptr<WaterSurface>(at) : nullptr;
}

void ascr_a00_prefetch_0() { loader_next_area_read(kPrefetch); }

void ascr_a00_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // Worked out afresh on each upkeep pass, so the water comes back by itself when the event bit
    // drops or another event letter is current.
    const bool first_event = (state_word_a() & kSAEventRuns) && progress().event_letter == 0;
    ascra_water_drawn(ascr_a00_waters(), !first_event);
    return;
  }
  ascr_setup_begin();
  WaterSurface* waters = ascr_a00_waters();
  scrfx_set_stage_data(0, waters ? emu::to_addr(waters) : 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  area_spawn_kind30(kAscraHookPoint, 1);
  ascr_install_controllers(kControllerList);
  effect_set_draw_range(kDrawRange);
  sway_start(kSwayA);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_a00_event_setup() {
  // The extra resources are asked for only while flag 329 is clear, since just the first event
  // needs them. The event file and the triggers are wanted on every visit.
  if (!flag(kFlagE0Seen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 34, nullptr);
    res_request_by_kind(4, 14, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagT0Seen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// This trigger test does the work itself: it installs the frame hook and then accepts. Once flag
// 329 is set it refuses, and the hook is not installed from here again.
int32_t ascr_a00_hook_install() {
  if (flag(kFlagE0Seen)) return 0;
  controllers_set_frame_hook(kHookA00Frame);
  return 1;
}
int32_t ascr_a00_accept_flag3072_set() { return flag(kFlagCrossed); }
int32_t ascr_a00_accept_flag814_clear() { return !flag(kFlagSign); }

// Once the event is over, the player and the companion stand in their idle motion again.
void ascr_a00_frame_hook(ProgressRecord* event) {
  // Until the event is reported over, the hook leaves both actors' motions alone, so it can be
  // called on each frame while the event plays.
  if (!ascr_event_over()) return;
  ascr_actor_motion(ascr_event_actor_find(event, 0, 1), 0, kActorMotion, kActorMotionFlags);
  ascr_actor_motion(ascr_event_actor_find(event, 1, 0), 0, kActorMotion, kActorMotionFlags);
}

void TA00A_CAMERA_CONTROL(ControllerState* state) {
  if (state->step == 0) {
    state->word = progress().event_frame;
    state->step = 1;
    pl_physics_reset(&game_player(), 1);
  }
  // The first call falls through to here after recording the event frame and resetting the
  // player's physics, so carrying starts without losing a frame. Nothing in this controller takes
  // the step past 1, so the carry is repeated on later calls.
  if (state->step <= 1) ascra_carry(0, kCarry, true);
}

void EA00A_EFFECT_CONTROL(ControllerState* state) {
  // A skip can come in the middle of a blend, so the calm parameters are started again outright
  // instead of leaving the wind at a mixed strength.
  if (ascr_event_skipped()) {
    sway_start(kSwayA);
    return;
  }
  const uint16_t frame = progress().event_frame;
  // The step tests are separate ifs rather than an else chain, so one call can start rows 3 to 13
  // and go straight on to the wait for frame 2859.
  if (state->step == 0) {
    ascra_event_descs(kEList.d, std::size(kEList.d), 3, 13);
    state->step = 1;
  }
  if (state->step == 1) {
    if (frame < kGustFrame) return;
    ascra_event_descs(kEList.d, std::size(kEList.d), 0, 2);
    state->step = 2;
  }
  if (state->step == 2) {
    if (frame >= kBlendIn)
      sway_blend_params(kSwayA, kSwayB, calc_sin(blend_angle(frame, kBlendIn)));
    // Tested after the blend, so frame 2890 still writes weight 1 before the step moves on. From
    // then on B's strength holds, because step 3 writes nothing until frame 2920.
    if (frame >= kBlendInEnd) state->step = 3;
    return;
  }
  // The way back uses the cosine: frame 2920 has angle 0 and weight 1, frame 2935 has 512 and
  // about 0.71, frame 2950 has 1024 and 0, which is A again. Step 4 matches no test, so the wind
  // is then left alone.
  if (state->step == 3) {
    if (frame >= kBlendOut)
      sway_blend_params(kSwayA, kSwayB, calc_cos(blend_angle(frame, kBlendOut)));
    if (frame >= kBlendOutEnd) state->step = 4;
  }
}

void TA00A_EFFECT_CONTROL(ControllerState* state) { ascr_desc_steps(state, kTList.d, kTSteps); }
