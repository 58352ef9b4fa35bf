// Area 0x510: the harbour under the flood. Its guards come as the first event ends; once no
// enemy and no effect of theirs is left, the second event follows.
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Sets up the flooded harbour and orders its three events by their seen flags, which this code
// only reads. T510A needs flag 2573; once it has been seen, E510A can pass; once that has been
// seen and the enemies are gone, E510B can. ascr_510_main builds the scene on step 0, while
// ascr_510_event_setup requests data for the events still to come and registers the rows.
constexpr uint32_t kFlagE510aSeen = 302, kFlagE510bSeen = 299, kFlagT510aSeen = 469;
constexpr uint32_t kFlagT510aReady = 2573;
constexpr int32_t kEventFile = 458;
constexpr uint8_t kEnemyClass = 2;

constexpr AreaEntryPoint kEntries[] = {{5100, 400, 6000, 0x7e4},
                                       {5550, 250, 5650, 0x400},
                                       {4600, 250, 5200, 0xc00},
                                       {3800, 200, 5600, 0x400}};  // 1-3 ours

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 1, {}, 0, 5000, 400, 5800}, {0, 5, 0x45, 0, 1, 1, {}, 0, 5200, 400, 5800},
    {0, 5, 0x64, 0, 0, 1, {}, 0, 4700, 250, 5400}, {0, 5, 0x82, 0, 0, 1, {}, 0, 4300, 200, 6000},
    {0, 5, 0x83, 0, 0, 1, {}, 0, 4000, 200, 6200}, {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {1, 0}, 0, 1, kAccept510E510b},
    {1, {0x506, 1}, 0, 2, kAccept510Flag3072Set},
    {1, {0x511, 0}, 0, 3, 0},
    {1, {0x503, 0}, 0, 4, 0},
    {1, {0x502, 0}, 0, 5, 0},
    {7, {uint16_t(-300), 0}, 0, 6, 0},
    {7, {300, 0}, 0, 7, 0},
    {6, {257, 0}, 0, 8, 0},
    {0, {0, 0}, 0, 1, kAccept510E510a},
    {5, {0, 0}, 0, 9, kAccept510T510a},
    {2, {0, 0}, 0, 9, kAccept510Msg0},
    {-1},
};
static_assert(std::size(kTriggers) == 12);

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT510aCamera, "T510A_CAMERA_CONTROL"},
    {kCtlE510bUnit, "E510B_UNIT_CONTROL"},
    {},
};

constexpr PlacedEffectRecord kPlaced[] = {{0x060b0002, 4400, 300, 5800, {}}, {0xff, 0, 0, 0, {}}};

// The flood over the harbour (its box is ours).
constexpr AscrWaterBox kFloodBox[] = {{{2000, 150, 3000}, {8000, 150, 9000}}};
constexpr uint32_t kTextured = 4;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

// ascr_511_main uses this too, so both flooded areas draw on one cached list; a change to
// kFloodBox moves the water in both.
WaterSurface* ascr_flood_waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kFloodBox, uint32_t(std::size(kFloodBox)), kTextured);
}

void ascr_510_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(ascr_flood_waters()), 0);
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
}

void ascr_510_event_setup() {
  ProgressRecord& p = progress();
  // Only the seen flags are tested, not the order of the events. With all three clear, all three
  // bits are set and the requests that the two E510 events share are made twice. Bits in mask_a go
  // with type 0 rows and bits in mask_b with type 5 rows.
  if (!flag(kFlagE510aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 15, nullptr);
    res_request_by_kind(2, 45, nullptr);
  }
  if (!flag(kFlagE510bSeen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 15, nullptr);
  }
  if (!flag(kFlagT510aSeen)) p.mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_510_accept_e510b() {
  // Flag 302 is needed because the enemy count could also be zero before E510A has brought the
  // guards in. With that flag set and no enemy left, a nonzero accumulator still holds the event
  // back.
  return !flag(kFlagE510bSeen) && flag(kFlagE510aSeen) && enemy_set_count_left() == 0 &&
         g_EffectManager.work.accumulator == 0;
}
int32_t ascr_510_accept_flag3072_set() { return flag(3072); }
int32_t ascr_510_accept_e510a() {
  if (flag(kFlagE510aSeen) || !flag(kFlagT510aSeen)) return 0;
  // Ends the class 2 objects only when the event is accepted; a refused test returns above and
  // leaves them.
  obj_end_class(kEnemyClass);
  return 1;
}
int32_t ascr_510_accept_t510a() { return !flag(kFlagT510aSeen) && flag(kFlagT510aReady); }
int32_t ascr_510_accept_msg0() { return !flag(kFlagT510aSeen); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kT510aCut = {{4870, 567, 3744.2f}, 0xf0b, 0x400, 0, 430.3f};
constexpr uint16_t kHideFrame = 2758;
constexpr uint32_t kHiddenGroup = 1;

}  // namespace

void T510A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT510aCut); }

void E510B_UNIT_CONTROL(ControllerState*) {
  if (progress().event_frame == kHideFrame) ascr_stage_group_show(kHiddenGroup, false);
  // Does not depend on the hide above having happened, so the group is shown again even if the
  // event ends before frame 2758.
  if (ascr_event_over()) ascr_stage_group_show(kHiddenGroup, true);
}
