// Area 0xA07: the third landing of the crossing; its 'T' event carries the player and the
// companion in as 0xA06's does.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_water_pool.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Landing and gate have flags of their own here, while kFlagRun and kFlagBack have the same
// numbers as in 0xA06.
constexpr uint32_t kFlagLanding = 528, kFlagGate = 533, kFlagRun = 3072, kFlagBack = 3074;
constexpr int32_t kEventFile = 420;

constexpr AreaEntryPoint kEntries[] = {{5001, 316, 7579, 0x90e}};
// Positions but the carriers' are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x99, 0, 0, 1, {}, 0, 5240, 280, 8020},
    {0, 5, 0x99, 0, 1, 1, {}, 0, 6030, 280, 5550},
    {0, 5, 0x4b, 0, 4, 1, {}, 0, 4800, 316, 7300},
    {0, 5, 0x14, 0, 0, 1, {1599, 3076, 356, 1}, 0, 4600, 316, 7400},
    {-1},
};
// The event's and the exit's regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {5, {0, 0}, 0, 1, kAcceptA07T0},
    {1, {0xa02, 4}, 0, 3, kAcceptA07Flag3074Set},
    {13, {0, 0}, 0, 2, 0},
    {-1},
};
// One exit hook, which asks the loader for kPrefetch.
constexpr AreaExitHookTable kCallbacks = {{kAscrA07Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTA07aCamera, "TA07A_CAMERA_CONTROL"},
    {kCtlTA07bCamera, "TA07B_CAMERA_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1206080f, 1, false, {}}};
// Ours.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(4000, 5000, 7000, 9000, 260), WaterSurface{}};
constexpr int32_t kPrefetch[] = {1249, 406, 481, -1};

// Ours: the emitters about the player.
constexpr auto about_player() {
  // Twenty-one rows in five columns, built at compile time. Index 7 gives x = 4850 + 2 * 60 = 4970
  // and z = 7000 + 280 = 7280; the last, index 20, is back in the first column at z = 7800.
  desc_recipe::Row r[21]{};
  for (size_t i = 0; i < 21; ++i)
    r[i] = {4, 0, 1, 1, 0x800, 1, 0, 48, 4850 + float(i % 5) * 60, 310, 7000 + float(i) * 40};
  return desc_recipe::describe_all(r);
}
constexpr auto kAboutPlayer = about_player();
constexpr Vec4 kReference = {5000, 501.6f, 6200, 1.0f};

constexpr float kCarryZ = -0.65625f;
// Used only by TA07B_CAMERA_CONTROL; the first landing controller takes kCarryZ instead.
constexpr AreaCameraCut kCutB = {{4787.53f, 509.24f, 7966.32f}, 0xf09, 0xe4c, 0, 430.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_a07_prefetch_0() { loader_next_area_read(kPrefetch); }

void ascr_a07_main() {
  // Any step but 0 keeps the ambient sounds alive and returns, so objects, controllers and
  // emitters are not created a second time.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  // The water list goes in the second place and the other two stay 0. Its last entry is an empty
  // WaterSurface, to be kept at the end when a pool is added.
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  // This call has no counterpart in 0xA06, whose setup is otherwise the same sequence.
  area_spawn_kind30(kAscraHookPoint, 1);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascra_player_emitters(kAboutPlayer.d, std::size(kAboutPlayer.d), kReference);
}

// Bit 0 stands for the landing and bit 1 for the gate, each raised until its flag is set. The file
// request and the trigger registration do not depend on either.
void ascr_a07_event_setup() {
  if (!flag(kFlagLanding)) progress().mask_b |= 0x1;
  if (!flag(kFlagGate)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepts between two events: after kFlagLanding has been set and before kFlagRun is. It changes
// no flag itself, so something else must set kFlagRun to close it.
int32_t ascr_a07_accept_t0() { return flag(kFlagLanding) && !flag(kFlagRun); }
int32_t ascr_a07_accept_flag3074_set() { return flag(kFlagBack); }

// Passes the same arguments as 0xA06's first controller, so a change to ascra_landing affects both
// areas.
void TA07A_CAMERA_CONTROL(ControllerState* state) { ascra_landing(state, 0, kCarryZ, false); }
// Only the cut's position, angles and focal length are this area's own.
void TA07B_CAMERA_CONTROL(ControllerState* state) { ascra_landing_cut(state, kCutB); }
