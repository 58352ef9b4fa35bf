// Area 0x915: the shrine room whose glowing point sounds until flag 1579 puts it out; its event
// shows the same glow in its second style.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_services.h"
#include "game/effect/overlay.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Flag 1579 silences and hides the glow, while 556 selects the longer prefetch list and ends the
// request made through mask_b.
constexpr uint32_t kFlagGlowOut = 1579, kFlagRain = 354, kFlagT0Seen = 556;
constexpr uint32_t kFlagAnswered = 3073, kFlagExit923 = 3074;
constexpr int32_t kEventFile = 847;
constexpr int32_t kRain = 0x9152;
constexpr uint32_t kGlowSound = 0x1106080f, kRoomSound = 0x1006080f;
constexpr int32_t kGlowParam = 0x9150, kRoomParam = 0x9151;
// Modes for the fourth argument of se_request. The glow begins with 0 and the room sound with
// 0x20, and both are then kept up with 4 under the same sound and parameter numbers.
constexpr uint32_t kSoundPlaced = 0, kSoundStart = 0x20, kSoundKeep = 4;
// Shared by the sound, the glow of the setup and the glow of the event, so moving it moves all
// three.
constexpr Vec4 kGlowPoint = {302, 1297, 484, 1};

constexpr AreaEntryPoint kEntries[] = {{1380, 1297, 1200, 2048}, {300, 1297, 500, 1792}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x18, 0, 0, 1, {}, 0, 1200, 1297, 1000},
    {0, 5, 0x18, 1, 0, 1, {}, 0, 1000, 1297, 900},
    {0, 5, 0x18, 2, 0, 1, {}, 0, 800, 1297, 800},
    {0, 6, 0x75, 0, 0, 1, {}, 0, 400, 1297, 560},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x914, 2}, 0, 1, 0},
    {1, {0x923, 0}, 0, 0, kAccept915Exit923},
    {18, {1, uint16_t(kFlagAnswered)}, 0, 4, kAccept915Flag556Clear},
    {5, {0, 0}, 0, 0, kAccept915T0},
    {2, {0, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr915Prefetch0, kAscr915Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT915aEvent, "T915A_EVENT_CONTROL"},
    {},
};
constexpr TriggerView kView = {{1088.97f, 1453.8f, 451.89f}, 4032, 1606, 0, {}, 430.3f};

// Prefetch lists are ours.
constexpr int32_t kTo914[] = {914, 406, 481, -1};
constexpr int32_t kTo923a[] = {923, 406, 481, -1};
constexpr int32_t kTo923b[] = {923, 925, 406, 481, -1};

int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

// Only the place and the style vary. The setup passes style 0 and the event controller style 1.
void ascr_glow_group(const Vec4& at, uint8_t style) {
  fx08_spawn_script_group(&at, 0xff, 180.0f, 4.0f, style);
}

// Sets up presets 7 to 11, both ends included. The setup does this even when flag 1579 is set,
// because the event spawns a glow without testing that flag or preparing the overlays itself.
void ascr_glow_overlays() {
  for (uint32_t preset = 7; preset <= 11; ++preset) effect_overlay_setup(preset);
}

int32_t& ascr_915_thunder() { return g_thunder; }
void ascr_915_prefetch_0() { loader_next_area_read(kTo914); }
void ascr_915_prefetch_1() {
  // Flag 556 adds 925 behind 923; without it only 923 is read ahead of the two common entries.
  loader_next_area_read(game_flag_test(kFlagT0Seen) ? kTo923b : kTo923a);
}

void ascr_915_main() {
  if (g_AreaState.step != 0) {
    // The flag is tested on each call, so the glow sound is no longer requested as soon as 1579 is
    // set, even while the player stays in the room. The room sound has no position and does not
    // depend on the flag.
    if (!flag(kFlagGlowOut)) se_request(kGlowSound, kGlowParam, &kGlowPoint, kSoundKeep, 0, 0, 0);
    se_request(kRoomSound, kRoomParam, nullptr, kSoundKeep, 0, 0, 0);
    ascr_rain_room_frame(g_thunder, kRain, kFlagRain);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  ascr_glow_overlays();
  // On a visit after the glow has gone out, neither the group nor its sound is started, matching
  // the test in the running branch.
  if (!flag(kFlagGlowOut)) {
    ascr_glow_group(kGlowPoint, 0);
    se_request(kGlowSound, kGlowParam, &kGlowPoint, kSoundPlaced, 0, 0, 0);
  }
  se_request(kRoomSound, kRoomParam, nullptr, kSoundStart, 0, 0, 0);
  ascr_rain_room_start(g_thunder, kRain, kFlagRain);
}

// The triggers are registered here and not in ascr_915_main, so the room has no exits until this
// has run. Bit 0 of mask_b is added only while flag 556 is clear, and the OR keeps bits set by
// others; the event file is requested either way.
void ascr_915_event_setup() {
  if (!flag(kFlagT0Seen)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_915_accept_exit923() { return flag(kFlagExit923); }
int32_t ascr_915_accept_flag556_clear() { return !flag(kFlagT0Seen); }
// Shares flag 3073 with the type 18 trigger record, which names it in its arguments.
int32_t ascr_915_accept_t0() { return flag(kFlagAnswered); }

void T915A_EVENT_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{675, 1538, 300.38f}, 0xf50, 0x583, 0, 462.3f};
  // Acts once: the first call moves step from 0 to 1 and later calls leave here, so the glow group
  // is not spawned repeatedly.
  if (state->step != 0) return;
  state->step = 1;
  ascr_camera_cut(kCut);
  // Puts the player 10 units in x and 13 in z from the glow point, at the same height. The old w
  // is carried over because the whole vector is replaced.
  game_player().position = Vec4{292, 1297, 471, game_player().position.w};
  ascr_glow_group(kGlowPoint, 1);
}
