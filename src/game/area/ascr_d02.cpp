// Area 0xD02: the lift's lower landing. Two questions open the way: one asks for the lift and
// its 'T' event, after which the exit to the lift's own area is taken.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagAsked = 3073, kFlagLift = 3076, kFlagExit = 3074;
constexpr int32_t kEventFile = 493;

constexpr AreaEntryPoint kEntries[] = {{2550, 1000, 4600, 0x83d}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0x77c, 2032, 999, 4729},
    {0, 6, 0x98, 0, 0, 1, {}, 0x600, 2784.4f, 1000, 4360.3f},
    {0, 6, 0x99, 0, 0, 1, {}, 0x600, 2864.7f, 1000, 4277.3f},
    {0, 5, 0x14, 0, 0, 1, {1654, 3075, 355, 1}, 0x3c0, 1444, 998, 4250},
    {0, 5, 0x15, 0, 0, 1, {1804, 3077, 364, 1, 0, 39}, 0x820, 2996, 998, 4750},
    {0, 6, 0x9b, 0, 0, 1, {}, 0, 3647.9f, 1283.8f, 4176.7f},
    {0, 5, 0x6b, 0, 0, 1, {804}, 0, 1920, 999, 4290},
    {-1},
};
// Condition indices of the exit and the event are ours.
constexpr TriggerRecord kTriggers[] = {
    {2, {2, 0}, 0, 1, 0},
    {2, {3, 0}, 0, 2, 0},
    {18, {0, uint16_t(kFlagAsked)}, 0, 3, kAcceptD02Flag3073Clear},
    {18, {1, uint16_t(kFlagLift)}, 0, 4, kAcceptD02Flag3076Clear},
    {1, {0xd03, 0}, 0, 7, kAcceptD02Flag3074Set},
    {5, {0, 0}, 0, 8, kAcceptD02T0},
    {13, {0, 0}, 0, 6, 0},
    {2, {4, 0}, 0, 5, kAcceptD02Flag3073Clear},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrD02Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTd02aElevator, "TD02A_ELEVATOR_CONTROL"},
    {},
};
// The two glows over the landing: parameter 4 (32-bit) 8, parameter 12 (32-bit) 30.
#define D02_GLOW(x, z)                                                     \
  {                                                                        \
    kAscrD02GlowId, x, 1280, z, { 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 30 } \
  }
constexpr PlacedEffectRecord kPlaced[] = {D02_GLOW(2560, 4300), D02_GLOW(2880, 4580), {0xff}};
#undef D02_GLOW
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {495, 406, 481, -1};

constexpr AreaCameraCut kLiftView = {{2324, 1268.16f, 4582}, 0xf82, 0xd62, 0, 470.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_d02_prefetch_0() { loader_next_area_read(kNext); }

void ascr_d02_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
}

void ascr_d02_event_setup() {
  if (!flag(kFlagLift)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_d02_accept_t0() { return flag(kFlagLift) && !flag(kFlagExit); }

void TD02A_ELEVATOR_CONTROL(ControllerState* state) { ascr_camera_control(state, kLiftView); }
