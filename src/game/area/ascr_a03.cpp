// Area 0xA03: the room at the far end of the crossing. Its edge smoothing is off while an event
// runs; its one 'E' event stops the room's enemies where they stand.
#include <iterator>

#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_water_pool.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// The two flags bound the time in which ascr_a03_event_accept may hold the enemies: after 314 is
// set and before 541 is.
constexpr uint32_t kFlagE0Seen = 314, kFlagHeld = 541;
constexpr int32_t kEventFile = 422;
constexpr uint16_t kPreroll = 120;
constexpr float kDrawRange = 800.0f;
constexpr uint8_t kEnemyClass = 2, kHeldRoutine = 3;

constexpr AreaEntryPoint kEntries[] = {{2188, 1941, 3680, 0x96e}, {1300, 2115, 1680, 0}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x87, 0, 0, 1, {}, 0, 1300, 2389, 2150},
    {0, 5, 0x99, 0, 0, 1, {}, 0, 2289.6f, 1943.6f, 4138.5f},
    {0, 5, 0x56, 0, 0, 1, {}, 0x2c, 1642, 2004, 2500},
    {-1},
};
// The event's region is ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0xa04, 0}, 0, 2, 0},
    {0, {0, 0}, 0, 1, kAcceptA03Event},
    {2, {0, 0}, 0, 3, kAcceptA03Flag314Set},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};
// Just one slot is filled, matching the single type 13 trigger, which carries 0.
constexpr AreaExitHookTable kCallbacks = {{kAscrA03Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {{kCtlTA03aCamera, "TA03A_CAMERA_CONTROL"}, {}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1206080f, 1, false, {}}};
// Ours.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(1000, 1000, 2600, 4400, 1900), WaterSurface{}};
constexpr int32_t kPrefetch[] = {1245, 406, 481, -1};
constexpr SwayParams kSwayD = {768, 20, 0, 0.1f, 0.3f, 0.1f, 0.03f, 0.01f};
constexpr AreaCameraCut kCut = {{1880.98f, 2109.92f, 4000.43f}, 0xe9a, 0xdf4, 0, 478.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_a03_prefetch_0() { loader_next_area_read(kPrefetch); }

void ascr_a03_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // The module is looked up on each pass and may be missing. Writing the switch every time, not
    // just on a change, brings the smoothing back without a separate step when the event bit
    // drops.
    if (ScreenEffectModule* m = screfc_find_module(kScreenEffectEdgeAntialiase, nullptr))
      m->enable = (state_word_a() & kSAEventRuns) ? 0 : 1;
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  effect_set_preroll_steps(kPreroll);
  effect_set_draw_range(kDrawRange);
  sway_start(kSwayD);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_a03_event_setup() {
  // While flag 314 is clear the event bit is raised and its extra resources are requested; later
  // visits skip both but still load the event file and register the triggers.
  if (!flag(kFlagE0Seen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 14, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// A trigger test that acts: when it accepts, it has already stopped the enemies. It accepts even
// if there are none, and until flag 541 is set a further call stops them again.
int32_t ascr_a03_event_accept() {
  if (!flag(kFlagE0Seen) || flag(kFlagHeld)) return 0;
  // The walk's place is not held here, as obj_next takes no argument, so the loop body must not
  // start another walk over the objects.
  for (GameObject* o = obj_first(kEnemyClass); o; o = obj_next()) {
    o->flags |= kObjTakenAway;
    o->routine = kHeldRoutine;
    // The counters are cleared along with the change of routine, so that routine 3 does not start
    // from values left by the one it replaces.
    o->state = o->sub_state = o->parameter = o->step = 0;
  }
  return 1;
}
int32_t ascr_a03_accept_flag314_set() { return flag(kFlagE0Seen); }

// The whole event camera is the one fixed cut; the shared routine keeps its progress in the given
// state.
void TA03A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kCut); }
