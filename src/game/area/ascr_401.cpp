// Area 0x401: the shrine under the shore. Three light patterns turn over its walls; the story's
// flag 305 decides whether its lights are lit and where its one exit leads, and its event E401B
// lights the room.
#include <iterator>

#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_light_pattern.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage4.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/game_modes.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stageobj/object_services.h"

// Splits the room's work by g_AreaState.step: a call at step 0 builds the room, and later calls
// drive the wall patterns and keep the ambient sound going. ascr_401_level links the parts: set-up
// writes 0 or 0x80 to it, the frame branch passes it to each pattern, and the event's colour
// control receives it too. Event set-up is a separate entry that requests resources and registers
// the triggers, whose accept functions read flags 279 and 305.
uint8_t ascr_401_level = 0;

namespace {

constexpr uint32_t kFlagLit = 305, kFlagVisitor = 279, kFlagAsked = 3075;
constexpr uint32_t kFlagE401bLight = 3072, kFlagE401bRise = 3073, kFlagE401bFull = 3074;
constexpr int32_t kEventFile = 489;
constexpr uint8_t kLevelLit = 0x80;

constexpr AreaEntryPoint kEntries[] = {{630, 100, 1650, 0x800}};

// Positions but the first's, and the keys, are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x4a, 0, 0, 1, {}, 0, 906.6f, 204.1f, 1451.3f},
    {0, 5, 0x49, 0, 0, 1, {}, 0, 750, 100, 330},
    {0, 5, 0x49, 0, 1, 1, {}, 0, 750, 100, 625},
    {0, 5, 0x49, 0, 2, 1, {}, 0, 750, 100, 920},
    {0, 5, 0x58, 0, 0, 1, {}, 0, 600, 100, 1400},
    {-1},
};

// The visitor who waits here once flag 279 is set.
constexpr uint8_t kVisitorClass = 3, kVisitorKind = 2, kVisitorNumber = 19;
constexpr Vec4 kVisitorAt{473.57f, 0, 1665.25f, 1};

// Condition indices, the pick-up's condition and the message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept401Flag279Clear},
    {1, {0x400, 1}, 0, 2, kAccept401Flag305Set},
    {1, {0x410, 1}, 0, 2, kAccept401Flag305Clear},
    {2, {4, 0}, 0, 3, 0},
    {2, {1, 0}, 0, 4, 0},
    {2, {3, 0}, 0, 5, kAccept401Flag305Set},
    {2, {5, 0}, 0, 6, kAccept401Flag305Set},
    {2, {2, 0}, 0, 7, kAccept401Flag305Set},
    {2, {0, 0}, 0, 8, kAccept401Flag279Set},
    {0, {1, 0}, 0, 9, kAccept401Flag305Clear},
    {6, {257, 0}, 0, 10, 0},
    {3, {2317, 0, 126, 1}, 0, 11, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscr401Prefetch0}};
// The files both next areas share (ours: without either room's own).
constexpr int32_t kNextShared[] = {367, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE401bVertColChg, "E401B_VERT_COL_CHG"},
    {},
};

constexpr TriggerView kView = {{764.57f, 340.90f, 1485.96f}, 0xecc, 0xaf4, 0, {}, 430.3f};

constexpr PlacedEffectRecord kPlaced[] = {
    {0x060b0002, 946.6f, 220.1f, 1567.9f, {}},
    {0xff, 0, 0, 0, {}},
};

constexpr AreaAmbientSound kSounds[] = {{0x1106080f, 0, true, {712, 200, 1200}, 95000}};

// Each point lies 125 above and 100 short in z of one of the three 0x49 objects: the object at z
// 330 has its pattern at 230. Move both together.
constexpr Vec4 kPatternPoints[] = {{750, 225, 230, 1}, {750, 225, 525, 1}, {750, 225, 820, 1}};
constexpr uint32_t kPhaseStep = 24;

// Filled at the end of set-up and read by each pattern call, so no pattern may be drawn before
// set-up has run.
AscrAtanTable g_atan;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

void request_event_parts() {
  res_request_by_kind(1, 2, nullptr);
  res_request_by_kind(4, 0x20, nullptr);
}

void lights_lit() {
  light_set_param(1, 1, 0);
  light_set_param(2, 2, 1);
}

// Only the unlit branch sets the stage colours. The lit branch also starts the sound; a room
// entered unlit gets it later from the frame branch.
void flag305_state() {
  if (!flag(kFlagLit)) {
    ascr_stage_colour_blend_both(scr_slot_model(0), 0, 1.0f);
    effect_set_layer_switch(0xfe);
    light_set_param(2, 2, 0);
    ascr_401_level = 0;
    return;
  }
  lights_lit();
  ascr_401_level = kLevelLit;
  effect_set_layer_switch(3);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void visitor() {
  if (!flag(kFlagVisitor)) return;
  GameObject* o = obj_create_by_class(kVisitorClass, kVisitorKind, 0);
  // Creation can yield null; the room then goes on without the visitor.
  if (!o) return;
  o->position = kVisitorAt;
  // Both positions are set alike, so the placement doesn't read as a move from elsewhere.
  o->prev_position = kVisitorAt;
  o->angles.y = 0;
  o->number = kVisitorNumber;
}

// Given to the colour control as its callback. It leaves out the ambient sound, which the frame
// branch starts once the event is over.
void e401b_apply() {
  ascr_stage_colour_blend_both(scr_slot_model(0), -1, 1.0f);
  effect_set_layer_switch(3);
  lights_lit();
}
constexpr AreaColourControl kE401bColour = {kFlagE401bLight, kFlagE401bRise, kFlagE401bFull,
                                            e401b_apply};

}  // namespace

void ascr_401_prefetch_0() { loader_next_area_read(kNextShared); }

// Gives -1 for a nonzero key; for key 0 it gives 1 for kAscr401FilterPart and 0 for other parts.
// The middle argument is ignored.
int32_t ascr_401_scene_filter(uint32_t key, uint32_t, uint32_t part) {
  if (key != 0) return -1;
  return part == kAscr401FilterPart ? 1 : 0;
}

void ascr_401_light_pattern(uint32_t n, const Vec4& point, uint32_t phase, uint8_t level) {
  ascr_light_pattern(g_atan, n, point, phase, level);
}

const AscrAtanTable& ascr_401_atan_table() { return g_atan; }

void ascr_401_main() {
  if (g_AreaState.step != 0) {
    // Only the patterns depend on mode 0; the lighting check and the sound below run in other
    // modes too. The phase follows the frame counter, so frame 100 gives 100 * 24 = 2400.
    if (game_current_mode() == 0)
      for (uint32_t n = 0; n < std::size(kPatternPoints); ++n)
        ascr_401_light_pattern(n, kPatternPoints[n], g_System.frame_count * kPhaseStep,
                               ascr_401_level);
    // Waits until flag 3075 is set and no event is running. script_bytes[0] then latches, or the
    // sound would be started again on each frame.
    if (g_AreaState.script_bytes[0] == 0 && !event_runs() && flag(kFlagAsked)) {
      lights_lit();
      ascr_ambient_start(kSounds, std::size(kSounds));
      g_AreaState.script_bytes[0] = 1;
    }
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  g_AreaState.step = 1;
  // Static storage keeps the items alive after this call returns; the empty item ends the list.
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_401_scene_filter));
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  flag305_state();
  visitor();
  ascr_light_pattern_prepare(g_atan);
}

void ascr_401_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagVisitor)) {
    p.mask_a |= 0x1;
    request_event_parts();
  }
  // Tested apart from flag 279: with both clear, mask_a gains 0x3 and the event parts are
  // requested twice; with only 305 clear, it gains 0x2 and they are requested once.
  if (!flag(kFlagLit)) {
    p.mask_a |= 0x2;
    request_event_parts();
  }
  res_request_by_kind(3, 2, nullptr);
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_401_accept_flag279_clear() { return !flag(kFlagVisitor); }
int32_t ascr_401_accept_flag279_set() { return flag(kFlagVisitor); }
// Exact opposite of the clear test below, so just one of the two exit triggers is accepted: 0x400
// when the flag is set, 0x410 when it is clear.
int32_t ascr_401_accept_flag305_set() { return flag(kFlagLit); }
int32_t ascr_401_accept_flag305_clear() { return !flag(kFlagLit); }

void E401B_VERT_COL_CHG(ControllerState* state) {
  ascr_colour_control(state, kE401bColour, ascr_401_level);
}
