// Area 0x403: the upper shore of stage 4. The player standing high up (above y 1200) marks the
// running state for the stage code; the screen drops are cleared on every frame outside events,
// and event T403B lets rain run over the lens.
#include <iterator>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/drops.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagT403aSeen = 457, kFlagE403aSeen = 282, kFlagOpened = 462;
constexpr uint32_t kFlagGate = 291, kFlagAsked = 3075, kFlagT403bReady = 3078;
constexpr int32_t kEventFile = 726;
constexpr float kLevel = 720.0f;
constexpr float kHighGround = 1200.0f;
constexpr uint32_t kHighBit = kSAModes1314;  // bit 2 of state word A

constexpr AreaEntryPoint kEntries[] = {{7005, 900, 7870, 0x180}, {9500, 650, 8200, 0xc00}};

// Positions and keys are ours: every object stands on the room's floor (y 880), the save point
// under the sound the Part places at it. The chest keeps its opened flag in key 0 and its
// open-now flag in key 1 (both kept by a save), and gives key 3 of item kind key 2.
constexpr float kFloor = 880.0f;
constexpr uint16_t kChestOpened = 2320, kChestOpening = 2321, kChestItem = 364, kChestCount = 1;
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x55, 0, 0, 1, {}, 0, 6700, kFloor, 7000},
    {0, 5, 0x7f, 0, 0, 1, {}, 0, 6600, kFloor, 8200},
    {0, 5, 0x7f, 0, 1, 1, {}, 0, 6900, kFloor, 8200},
    {0, 5, 0x4d, 0, 0, 1, {}, 0, 8200, kFloor, 8200},
    {0, 5, 0x4e, 0, 0, 1, {}, 0, 8200, kFloor, 7000},
    {0, 5, 0x56, 0, 0, 1, {}, 0, 7655, kFloor, 7914},
    {0,
     5,
     0x14,
     0,
     0,
     1,
     {kChestOpened, kChestOpening, kChestItem, kChestCount},
     0,
     7005,
     kFloor,
     7400},
    {0, 5, 0xe7, 0, 0, 1, {}, 0, 7035, kFloor, 6950},
    {0, 6, 0xc, 0, 0, 1, {}, 0, 7800, kFloor, 7000},
    {-1},
};
constexpr AreaObjectRecord kShutObjects[] = {{0, 5, 0x5f, 0, 0, 1, {}, 0, 8100, kFloor, 7600},
                                             {-1}};

// Condition indices and the message numbers of the plain messages are ours.
constexpr TriggerRecord kTriggers[] = {
    {5, {0, 0}, 0, 1, kAccept403T403a},
    {18, {5, uint16_t(kFlagAsked)}, 0, 2, kAccept403Question},
    {1, {0x402, 2}, 0, 3, kAccept403Exit402},
    {2, {7, 0}, 0, 3, kAccept403Exit402Shut},
    {0, {0, 0}, 0, 4, kAccept403E403a},
    {1, {0x404, 0}, 0, 5, kAccept403Flag462Set},
    {2, {2, 0}, 0, 5, kAccept403Flag462Clear},
    {5, {1, 0}, 0, 6, kAccept403T403b},
    {6, {257, 0}, 0, 7, 0},
    {2, {0, 0}, 0, 8, 0},
    {2, {1, 0}, 0, 9, 0},
    {2, {3, 0}, 0, 10, 0},
    {2, {4, 0}, 0, 11, 0},
    {2, {6, 0}, 0, 12, 0},
    {7, {500, 0}, 0, 13, 0},
    {7, {uint16_t(-500), 0}, 0, 14, 0},
    {7, {250, 0}, 0, 15, 0},
    {7, {uint16_t(-250), 0}, 0, 16, 0},
    {13, {0, 0}, 0, 17, 0},
    {13, {1, 0}, 0, 18, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscr403Prefetch0, kAscr403Prefetch1}};
// The files both next areas share (ours: without either room's own).
constexpr int32_t kNextShared[] = {367, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT403aCamera, "T403A_CAMERA_CONTROL"},
    {kCtlT403bCamera, "T403B_CAMERA_CONTROL"},
    {kCtlT403bEffect, "T403B_EFFECT_CONTROL"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {7655, 690, 7914}, 999999},
    {0x1506080f, 2, true, {7035, 1068, 6540}, 999999},
};

constexpr SceneEffectItem kNoItems[1] = {};

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

void request_event_parts() {
  res_request_by_kind(1, 2, nullptr);
  res_request_by_kind(4, 0x20, nullptr);
}

}  // namespace

void ascr_403_prefetch_0() { loader_next_area_read(kNextShared); }
void ascr_403_prefetch_1() { loader_next_area_read(kNextShared); }

void ascr_403_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    if (event_runs()) {
      state_word_a() &= ~kHighBit;
      return;
    }
    if (game_player().position.y > kHighGround)
      state_word_a() |= kHighBit;
    else
      state_word_a() &= ~kHighBit;
    scrfx_drops_reset();
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kControllerList);
  if (!flag(kFlagOpened)) area_spawn_objects(kShutObjects);
  g_AreaState.water_level = kLevel;
  scrfx_set_stage_data(ascr_console_table(kNoItems), 0, 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_403_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagT403aSeen)) {
    p.mask_b |= 0x1;
    request_event_parts();
  }
  if (!flag(kFlagOpened)) p.mask_b |= 0x2;
  if (!flag(kFlagE403aSeen)) {
    p.mask_a |= 0x1;
    request_event_parts();
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_403_accept_t403a() { return !flag(kFlagT403aSeen) && flag(kFlagAsked); }
int32_t ascr_403_accept_question() { return !flag(kFlagT403aSeen); }
int32_t ascr_403_accept_exit402_shut() { return !flag(kFlagGate) && flag(kFlagOpened); }
int32_t ascr_403_accept_exit402() { return !ascr_403_accept_exit402_shut(); }
int32_t ascr_403_accept_e403a() { return !flag(kFlagE403aSeen) && flag(kFlagOpened); }
int32_t ascr_403_accept_flag462_set() { return flag(kFlagOpened); }
int32_t ascr_403_accept_flag462_clear() { return !flag(kFlagOpened); }
int32_t ascr_403_accept_t403b() { return !flag(kFlagOpened) && flag(kFlagT403bReady); }

// ---- The events' controllers.

namespace {

constexpr float kFocal = 430.3f;
constexpr AreaCameraCut kT403aA = {{7163.23f, 1103.02f, 7400.09f}, 0xf98, 0xb29, 0, kFocal};
constexpr AreaCameraCut kT403aB = {{7288, 1175, 7760.13f}, 0xefd, 0x67, 0, kFocal};
constexpr AreaTimedCut kT403aCuts[] = {{0, &kT403aA}, {180, &kT403aB}, {90, nullptr}};

constexpr AreaFrameCut kT403bCuts[] = {
    {0, {{8871.19f, 1503.04f, 7884.29f}, 0xff4, 0x684, 0, kFocal}},
    {35, {{8211.30f, 826.80f, 8155.85f}, 0xcd, 0xbae, 0, kFocal}},
    {350, {{9471.14f, 1132.32f, 8032.30f}, 0xd84, 0x998, 0, kFocal}},
};

// The event's seven described effects (ours: splashes and mist along the shore).
using desc_recipe::Row;
constexpr Row kRows[] = {
    {4, 0, 4, 0, 0x800, 1, 0, 64, 8800, 700, 8000}, {4, 0, 1, 2, 0x800, 1, 0, 48, 8700, 720, 8050},
    {4, 0, 1, 3, 0x800, 1, 0, 48, 8900, 720, 8100}, {4, 0, 0, 1, 0x800, 1, 0, 40, 9000, 760, 8150},
    {4, 0, 1, 2, 0x800, 1, 0, 32, 8600, 700, 7950}, {4, 0, 0, 1, 0x800, 1, 0, 40, 8500, 740, 7900},
    {4, 0, 4, 0, 0x800, 1, 0, 64, 9400, 660, 8200},
};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
constexpr AreaDescStep kT403bSteps[] = {
    {74, 1 << 0 | 1 << 4 | 1 << 5}, {79, 1 << 1 | 1 << 2 | 1 << 3}, {130, 1 << 6}};
constexpr uint8_t kDropsClearedStep = std::size(kT403bSteps) + 1;
constexpr uint16_t kDropsClearFrame = 350;

constexpr uint16_t kRainFirst = 110, kRainLast = 150;
constexpr uint32_t kRestrictedPass = 0x2000000;  // state word B

}  // namespace

void T403A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_timed(state, kT403aCuts); }
void T403B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kT403bCuts); }

// Each drop takes three steps of the generator's second word: the first state gives the side
// (bit 8) and the distance from the middle, the second the height, the third the size.
void ascr_403_rain(uint16_t frame) {
  const int32_t n = (int32_t(kRainLast) - int32_t(frame)) / 5 + 10;
  uint32_t& word = g_System.fast_random[1];
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t s1 = frand_step(word);
    const uint32_t s2 = frand_step(word);
    const uint32_t s3 = frand_step(word);
    const float r1 = frand_value(s1, 11), r2 = frand_value(s2, 14), r3 = frand_value(s3, 17);
    const float side = (s1 & 0x100) ? -1.0f : 1.0f;
    if (!scrfx_drop_add(256.0f + side * r1 * 224.0f, 224.0f - r2 * 128.0f,
                        r3 * 12.0f + float(n) + 8.0f))
      return;
  }
}

void T403B_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) {
    scrfx_drops_reset();
    return;
  }
  const uint16_t frame = progress().event_frame;
  if (frame >= kRainFirst && frame <= kRainLast && !(state_word_b() & kRestrictedPass))
    ascr_403_rain(frame);
  ascr_desc_steps(state, kDescriptions.d, kT403bSteps);
  if (state->step == kDropsClearedStep && frame >= kDropsClearFrame) {
    scrfx_drops_reset();
    ++state->step;
  }
}
