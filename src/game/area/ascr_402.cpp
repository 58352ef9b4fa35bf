// Area 0x402: the hall of the shrine. Like 0x401 it turns three light patterns over its walls;
// flag 458 decides whether it is lit and where its upper exit leads, and the item 389 opens
// its way to event T402B, which lights it.
#include <iterator>

#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_light_pattern.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"

// Builds the hall when g_AreaState.step is 0 and on later calls draws the wall patterns, watches
// for the end of the lighting event and keeps the sound alive. Progress flags steer everything:
// set-up picks the lit or unlit look from flag 458, and the accept functions let the item check,
// event T402A and event T402B through in turn. ascr_402_level is shared by set-up, the pattern
// calls and the T402B colour control. The pattern table must be prepared in set-up before a frame
// draws with it.
uint8_t ascr_402_level = 0;

namespace {

// The accept functions chain these flags: the item check needs 2563 clear, T402A needs 2563 set
// and 463 clear, and T402B needs 463 and 3076 set with 458 still clear.
constexpr uint32_t kFlagLit = 458, kFlagT402aSeen = 463, kFlagSealOpen = 1281;
constexpr uint32_t kFlagT402aReady = 2563, kFlagT402bReady = 3076, kFlagAsked = 3075;
constexpr uint32_t kFlagColourOnce = 3072, kFlagColourRise = 3073, kFlagColourFull = 3074;
constexpr int32_t kKeyItem = 389;
constexpr int32_t kEventFile = 718;
constexpr uint8_t kLevelLit = 0x80;

constexpr AreaEntryPoint kEntries[] = {{2003, 100, 2534, 0x800},
                                       {2778, 100, 2535, 0x800},
                                       {3426, 100, 2534, 0x800},
                                       {2780, 500, 1950, 0x800}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x4a, 0, 0, 1, {}, 0, 2230, 100, 2300}, {0, 5, 0x49, 0, 0, 1, {}, 0, 3278, 100, 1116},
    {0, 5, 0x49, 0, 1, 1, {}, 0, 3578, 100, 1116}, {0, 5, 0x49, 0, 2, 1, {}, 0, 3878, 100, 1116},
    {0, 5, 0x63, 0, 0, 1, {}, 0, 2780, 500, 1850}, {0, 5, 0x65, 0, 0, 1, {}, 0, 3000, 100, 2000},
    {0, 5, 0x69, 0, 0, 1, {}, 0, 2400, 100, 1500}, {0, 5, 0x69, 0, 1, 1, {}, 0, 2400, 100, 1900},
    {0, 5, 0x69, 0, 2, 1, {}, 0, 3200, 100, 1500}, {0, 5, 0x69, 0, 3, 1, {}, 0, 3200, 100, 1900},
    {0, 5, 0xee, 0, 0, 1, {}, 0, 2600, 100, 2400}, {0, 5, 0xee, 0, 1, 1, {}, 0, 3000, 100, 2400},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 2100, 100, 2100}, {0, 5, 0x14, 0, 1, 1, {}, 0, 3500, 100, 2100},
    {0, 5, 0x58, 0, 0, 1, {}, 0, 3550, 100, 1000}, {0, 7, 0, 0, 0, 1, {}, 0, 2500, 100, 1200},
    {0, 7, 0, 0, 1, 1, {}, 0, 2800, 100, 1200},    {0, 7, 0, 0, 2, 1, {}, 0, 3100, 100, 1200},
    {0, 6, 0xb9, 0, 0, 1, {}, 0, 2780, 480, 1950}, {-1},
};

// Condition indices, the pick-up's item and the plain messages' numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x400, 3}, 0, 1, 0},
    {1, {0x400, 2}, 0, 2, kAccept402Flag1281Set},
    {1, {0x403, 0}, 0, 3, kAccept402Flag458Set},
    {1, {0x413, 0}, 0, 3, kAccept402Flag458Clear},
    {5, {0, 0}, 0, 4, kAccept402T402a},
    {5, {1, 0}, 0, 5, kAccept402T402b},
    {8, {0, uint16_t(kKeyItem), 0, 0xa03}, 0, 6, kAccept402ItemCheck},
    {2, {1, 0}, 0, 6, kAccept402ItemMissing},
    {18, {2, uint16_t(kFlagT402bReady)}, 0, 7, kAccept402Flag458Clear},
    {9, {1, 0}, 0, 8, kAccept402Flag1281Clear},
    {3, {2310, 0, 127, 1}, 0, 9, 0},
    {2, {3, 0}, 0, 10, 0},
    {2, {4, 0}, 0, 11, 0},
    {2, {5, 0}, 0, 12, 0},
    {2, {6, 0}, 0, 13, 0},
    {2, {7, 0}, 0, 14, 0},
    {7, {400, 0}, 0, 15, 0},
    {7, {uint16_t(-400), 0}, 0, 16, 0},
    {13, {0, 0}, 0, 17, 0},
    {13, {0, 0}, 0, 18, 0},
    {13, {2, 0}, 0, 19, 0},
    {13, {2, 0}, 0, 20, 0},
    {13, {2, 0}, 0, 21, 0},
    {13, {1, 0}, 0, 22, 0},
    {13, {1, 0}, 0, 23, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {
    {kAscr402Prefetch0, kAscr402Prefetch1, kAscr402Prefetch2}};
// The files the next areas share (ours: without the rooms' own).
constexpr int32_t kNextShared[] = {367, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT402aCamera, "T402A_CAMERA_CONTROL"},
    {kCtlT402bCamera, "T402B_CAMERA_CONTROL"},
    {kCtlT402bColour, "T402B_COLOR_CONTROL"},
    {kCtlT402aEffect, "T402A_EFFECT_CONTROL"},
    {},
};

constexpr TriggerView kView = {{0, 0, 500}, 0, 0, 0, {}, 2400.0f};

// Eight effects in a row along x, from 2230 to 3630 in steps of 200, closed by the 0xff record.
constexpr PlacedEffectRecord kPlaced[] = {
    {0x100b0005, 2230, 100, 2400, {}},
    {0x100b0005, 2430, 100, 2400, {}},
    {0x100b0005, 2630, 100, 2400, {}},
    {0x100b0005, 2830, 100, 2400, {}},
    {0x100b0005, 3030, 100, 2400, {}},
    {0x100b0005, 3230, 100, 2400, {}},
    {0x100b0005, 3430, 100, 2400, {}},
    {0x100b0005, 3630, 100, 2400, {}},
    {0xff, 0, 0, 0, {}},
};

constexpr AreaAmbientSound kSounds[] = {{0x1406080f, 0, true, {3550, 100, 1000}, 99990}};

// The second light type's entries the room's lit state switches (entry 4 is not one).
constexpr uint32_t kRoomLights[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};

// The points share x with the three 0x49 objects and lie 229 above and 100 short in z of them, so
// an object that moves needs its point moved too.
constexpr Vec4 kPatternPoints[] = {
    {3278, 329, 1016, 1}, {3578, 329, 1016, 1}, {3878, 329, 1016, 1}};
constexpr uint32_t kPhaseStep = 24;

AscrAtanTable g_atan;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }
// Counts the item for the current player's kind, so the answer can change with the character being
// played.
bool key_held() { return item_count(game_player().kind, kKeyItem) > 0; }

void request_event_parts() {
  res_request_by_kind(1, 2, nullptr);
  res_request_by_kind(4, 0x20, nullptr);
}

// Light type 1 and the ten type 2 entries are set against each other: (1, 0) is the unlit room and
// (0, 1) the lit one.
void room_lights(uint8_t first, uint8_t others) {
  light_set_param(1, 1, first);
  for (uint32_t n : kRoomLights) light_set_param(2, n, others);
}

// Slots 0 and 1 must change together or the two stage models would show different colour sets. Set
// 0 goes with the unlit hall and -1 with the lit one.
void both_models_colours(int32_t set) {
  for (uint32_t slot = 0; slot < 2; ++slot)
    ascr_stage_colour_blend_both(scr_slot_model(slot), set, 1.0f);
}

// Brings lights, pattern level, model colours and effect layers to one matching state. Only the
// lit branch starts the sound; otherwise the frame branch does so after the event.
void flag458_state() {
  if (!flag(kFlagLit)) {
    room_lights(1, 0);
    ascr_402_level = 0;
    both_models_colours(0);
    // The two unlit values differ only in bit 0x2, which is dropped once flag 1281 is set.
    effect_set_layer_switch(flag(kFlagSealOpen) ? 0xfc : 0xfe);
    return;
  }
  room_lights(0, 1);
  ascr_402_level = kLevelLit;
  both_models_colours(-1);
  effect_set_layer_switch(1);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// Does nothing when there is no game camera controller, so callers needn't check for one.
void zones_off() {
  if (CameraController* c = cam_game_controller()) cam_zones_set_active(c, 0);
}

}  // namespace

void ascr_402_prefetch_0() { loader_next_area_read(kNextShared); }
void ascr_402_prefetch_1() { loader_next_area_read(kNextShared); }
void ascr_402_prefetch_2() { loader_next_area_read(kNextShared); }

void ascr_402_light_pattern(uint32_t n, const Vec4& point, uint32_t phase, uint8_t level) {
  ascr_light_pattern(g_atan, n, point, phase, level);
}

void ascr_402_main() {
  if (g_AreaState.step != 0) {
    // Patterns are drawn in mode 0 only, while the rest of the frame work runs in other modes as
    // well. The pattern number is the index of its point.
    if (game_current_mode() == 0)
      for (uint32_t n = 0; n < std::size(kPatternPoints); ++n)
        ascr_402_light_pattern(n, kPatternPoints[n], g_System.frame_count * kPhaseStep,
                               ascr_402_level);
    // Runs once, after the event has ended with flag 3075 set; script_bytes[0] stops a repeat. The
    // room lights must change here because t402b_apply sets only colours and layers.
    if (g_AreaState.script_bytes[0] == 0 && !event_runs() && flag(kFlagAsked)) {
      room_lights(0, 1);
      ascr_ambient_start(kSounds, std::size(kSounds));
      g_AreaState.script_bytes[0] = 1;
    }
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  flag458_state();
  // A hall that is already lit starts with the camera zones off, the same state that accepting
  // T402B leaves.
  if (flag(kFlagLit)) zones_off();
  ascr_light_pattern_prepare(g_atan);
  effect_spawn_list(kPlaced);
}

void ascr_402_event_setup() {
  ProgressRecord& p = progress();
  // The two tests are independent. With 463 set and 458 clear, only bit 0x2 is added to mask_b and
  // the event parts are requested once; with both clear, both bits are added and the request is
  // made twice.
  if (!flag(kFlagT402aSeen)) {
    p.mask_b |= 0x1;
    request_event_parts();
  }
  if (!flag(kFlagLit)) {
    p.mask_b |= 0x2;
    request_event_parts();
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_402_accept_flag1281_set() { return flag(kFlagSealOpen); }
int32_t ascr_402_accept_flag1281_clear() { return !flag(kFlagSealOpen); }
// Paired with the clear test below on the same exit: 0x403 is reached when the flag is set, 0x413
// when it is not.
int32_t ascr_402_accept_flag458_set() { return flag(kFlagLit); }
int32_t ascr_402_accept_flag458_clear() { return !flag(kFlagLit); }
int32_t ascr_402_accept_t402a() { return !flag(kFlagT402aSeen) && flag(kFlagT402aReady); }
// More than a test: when all three conditions pass it also turns the camera zones off before
// accepting. Don't call it merely to ask whether the event could run.
int32_t ascr_402_accept_t402b() {
  if (flag(kFlagLit) || !flag(kFlagT402aSeen) || !flag(kFlagT402bReady)) return 0;
  zones_off();
  return 1;
}
// Needs the item, while the missing test below needs its absence, so the two are never accepted
// together. They also watch different flags, 2563 here and 463 there.
int32_t ascr_402_accept_item_check() { return !flag(kFlagT402aReady) && key_held(); }
int32_t ascr_402_accept_item_missing() { return !flag(kFlagT402aSeen) && !key_held(); }

// ---- The events' controllers.

namespace {

constexpr float kFocal = 430.3f;
constexpr AreaCameraCut kT402aA = {{2912.16f, 766.18f, 2121.21f}, 0xe72, 0xe3c, 0, kFocal};
constexpr AreaCameraCut kT402aB = {{3424.66f, 240.74f, 2316.53f}, 0x61, 3, 0, kFocal};
constexpr AreaTimedCut kT402aCuts[] = {{0, &kT402aA}, {290, &kT402aB}};
constexpr AreaCameraCut kT402bA = {{3281.62f, 282.23f, 1663.25f}, 0xe2e, 0x40a, 0, kFocal};
constexpr AreaCameraCut kT402bB = {{3237.63f, 323.33f, 1663.49f}, 0x25, 0xf1c, 0, kFocal};
constexpr AreaTimedCut kT402bCuts[] = {{0, &kT402bA}, {90, &kT402bB}};

// Callback for the colour control. It makes the same colour and layer changes as the lit branch of
// flag458_state, so re-entering the hall later gives the same look.
void t402b_apply() {
  both_models_colours(-1);
  effect_set_layer_switch(1);
}
constexpr AreaColourControl kT402bColour = {kFlagColourOnce, kFlagColourRise, kFlagColourFull,
                                            t402b_apply};

// The event's eighteen described effects (ours: the lamps of the hall lighting one by one).
using desc_recipe::Row;
// The fourth field is kind + 1, except that kind 4 goes back to 0: kinds 0, 1 and 4 give 1, 2 and
// 0. The cast is needed because the sum is an int, which braces won't narrow to uint8_t.
constexpr Row lamp(uint8_t kind, float x, float z) {
  return Row{4, 0, kind, uint8_t(kind == 4 ? 0 : kind + 1), 0x800, 1, 0, 48, x, 329, z};
}
// Two rows of nine, at z 1016 and 1216, with x running from 3178 to 3978 in steps of 100 and the
// kinds repeating 0, 1, 4.
constexpr Row kRows[] = {
    lamp(0, 3178, 1016), lamp(1, 3278, 1016), lamp(4, 3378, 1016), lamp(0, 3478, 1016),
    lamp(1, 3578, 1016), lamp(4, 3678, 1016), lamp(0, 3778, 1016), lamp(1, 3878, 1016),
    lamp(4, 3978, 1016), lamp(0, 3178, 1216), lamp(1, 3278, 1216), lamp(4, 3378, 1216),
    lamp(0, 3478, 1216), lamp(1, 3578, 1216), lamp(4, 3678, 1216), lamp(0, 3778, 1216),
    lamp(1, 3878, 1216), lamp(4, 3978, 1216),
};
constexpr auto kDescriptions = desc_recipe::describe_all(kRows);
// Ties the row count to the mask below; adding a row without widening the mask stops the build.
static_assert(std::size(kRows) == 18);
// (1u << 18) - 1 is 0x3ffff, bits 0 to 17, one bit for each row.
constexpr AreaDescStep kEffectSteps[] = {{90, (1u << 18) - 1}};

}  // namespace

void T402A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_timed(state, kT402aCuts); }
void T402B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_timed(state, kT402bCuts); }
// Passes the same level the patterns are drawn with, so the event and the frame branch share one
// value.
void T402B_COLOR_CONTROL(ControllerState* state) {
  ascr_colour_control(state, kT402bColour, ascr_402_level);
}
void T402A_EFFECT_CONTROL(ControllerState* state) {
  ascr_desc_steps(state, kDescriptions.d, kEffectSteps);
}
