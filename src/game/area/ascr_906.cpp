// Area 0x906: a rain hall whose question opens the way on to 0x909 through two camera events.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Only while 522 is clear can the two camera events B and C be accepted, and only once it is set
// does the 0x909 record pass. 3072 is also the flag that gates the second event of area 0x907, so
// this number is shared between the rooms.
constexpr uint32_t kFlagOpen = 522, kFlagItemGiven = 2597, kFlagAnswered = 3072;
constexpr uint32_t kFlagT906aSeen = 1479;
constexpr int32_t kEventFile = 895;
constexpr int32_t kRain = 0x9060;

constexpr AreaEntryPoint kEntries[] = {{2900, 2500, 2600, 3072},
                                       {2240, 2500, 3320, 2048},
                                       {3100, 2436, 1100, 3072},
                                       {1940, 2500, 3230, 3510}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x28, 0, 0, 1, {}, 0, 2600, 2500, 2800}, {0, 5, 0x56, 0, 0, 1, {}, 0, 2400, 2500, 2500},
    {0, 6, 0x44, 0, 0, 1, {}, 0, 2700, 2500, 2300}, {0, 6, 0x45, 0, 0, 1, {}, 0, 2500, 2500, 2300},
    {0, 6, 0x46, 0, 0, 1, {}, 0, 2300, 2500, 2300}, {-1},
};
// The hook point belongs to the kind-30 object that reads it; not given here.
constexpr uint8_t kHookPoints[kHookPointBytes] = {};
// Regions are ours where none is given.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x909, 0}, 0, 1, kAccept906Flag522Set},
    {1, {0x904, 1}, 0, 2, 0},
    {1, {0x90c, 0}, 0, 8, 0},
    {2, {2, 1}, 0, 6, kAccept906Flag522Clear},
    {5, {1, 0}, 0, 0, kAccept906T906b},
    {5, {2, 0}, 0, 0, kAccept906T906c},
    {18, {0, uint16_t(kFlagAnswered)}, 0, 4, kAccept906Flag522Clear},
    {5, {0, 0}, 0, 0, kAccept906T906a},
    {8, {0, 424, 1, uint16_t(kFlagItemGiven)}, 0, 5, kAccept906Item424},
    {2, {1, 1}, 0, 5, kAccept906Msg1},
    {2, {5, 1}, 0, 5, kAccept906Flag522Set},
    {2, {4, 1}, 0, 5, kAccept906Msg4},
    {3, {2355, 0, 0x160, 1}, 0, 0, kAccept906Pickup2355},
    {3, {2356, 0, 0x165, 1}, 0, 0, kAccept906Pickup2356},
    {17, {3, 0}, 0, 3, kAcceptFlag6},
    {2, {7, 0}, 0, 7, kAccept906Flag352Set},
    {13, {0, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 12, 0},
    {13, {2, 0}, 0, 10, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr906Prefetch0, kAscr906Prefetch1, kAscr906Prefetch2}};
// Each entry pairs a controller id with the exact name of a function defined at the end of this
// file; the empty entry ends the list.
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT906aCamera, "T906A_CAMERA_CONTROL"},
    {kCtlT906bCamera, "T906B_CAMERA_CONTROL"},
    {kCtlT906cCamera, "T906C_CAMERA_CONTROL"},
    {},
};
constexpr TriggerView kView = {{1985.35f, 2693.54f, 3075.64f}, 3910, 1776, 0, {}, 472.3f};

// Prefetch lists are ours.
constexpr int32_t kTo909a[] = {909, 406, 481, -1};
// The "b" lists repeat the "a" list with one extra file after the first, here 910 after 909. Each
// list ends at -1.
constexpr int32_t kTo909b[] = {909, 910, 406, 481, -1};
constexpr int32_t kTo904a[] = {897, 406, 481, -1};
constexpr int32_t kTo904b[] = {897, 906, 406, 481, -1};
constexpr int32_t kTo90ca[] = {892, 406, 481, -1};
constexpr int32_t kTo90cb[] = {892, 907, 406, 481, -1};

// One thunder state for the room: setup hands it to the rain start, later passes hand it to the
// frame step, and the accessor below lends out the same variable by reference.
int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }
// Shared tail of the B and C accepts. A pass uses up the answer: 3072 is cleared along with 3074
// and 3076, so neither event can be accepted again until 3072 is set anew. A failed test leaves
// all three flags as they were.
int32_t t906_accept(bool pass) {
  if (!pass) return 0;
  for (uint32_t f : {3072u, 3074u, 3076u}) game_flag_clear(f);
  return 1;
}

}  // namespace

int32_t& ascr_906_thunder() { return g_thunder; }

// The hook order matches the first three trigger records: 0 loads for 0x909, 1 for 0x904 and 2 for
// 0x90c. The outer two of the four sets have no list.
void ascr_906_prefetch_0() { ascr_prefetch_by_set({nullptr, kTo909a, kTo909b, nullptr}); }
void ascr_906_prefetch_1() { ascr_prefetch_by_set({nullptr, kTo904a, kTo904b, nullptr}); }
void ascr_906_prefetch_2() { ascr_prefetch_by_set({nullptr, kTo90ca, kTo90cb, nullptr}); }

// Step 0 builds the room once; any other step only runs the rain and thunder. The step is read
// here but not advanced.
void ascr_906_main() {
  if (g_AreaState.step != 0) {
    ascr_rain_room_frame(g_thunder, kRain);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoints, 1);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  ascr_rain_room_start(g_thunder, kRain);
}

// While 522 is clear, the low three bits of mask_b are added by OR, which keeps bits already set
// there. The event file and the triggers are needed either way, so they are requested regardless
// of the flag.
void ascr_906_event_setup() {
  if (!flag(kFlagOpen)) progress().mask_b |= 0x7;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_906_accept_flag522_set() { return flag(kFlagOpen); }
int32_t ascr_906_accept_flag522_clear() { return !flag(kFlagOpen); }
// B and C differ only in 2597, so they exclude each other. With 522 clear and 3072 set, 2597 clear
// gives B and 2597 set gives C.
int32_t ascr_906_accept_t906b() {
  return t906_accept(!flag(kFlagOpen) && !flag(kFlagItemGiven) && flag(kFlagAnswered));
}
int32_t ascr_906_accept_t906c() {
  return t906_accept(!flag(kFlagOpen) && flag(kFlagItemGiven) && flag(kFlagAnswered));
}
// Plays once: 1479 is set at the moment of acceptance, so a second query returns 0. It bypasses
// t906_accept and therefore leaves a pending answer in 3072 untouched.
int32_t ascr_906_accept_t906a() {
  if (flag(kFlagT906aSeen) || !flag(kFlagItemGiven)) return 0;
  game_flag_set(kFlagT906aSeen);
  return 1;
}
// Accepting has a side effect, clearing 2353. 2597 is not set here; it is an operand of the kind-8
// record that uses this test.
int32_t ascr_906_accept_item424() {
  if (flag(kFlagItemGiven) || item_count(1, 424) < 1) return 0;
  game_flag_clear(2353);
  return 1;
}
// Tests 2597 alone, so this message and message 4 can never both pass.
int32_t ascr_906_accept_msg1() { return !flag(kFlagItemGiven); }
int32_t ascr_906_accept_msg4() { return flag(kFlagItemGiven) && !flag(kFlagOpen); }
// A pick-up needs its enabling flag, 1427 or 1428, and its own flag still clear. That second flag
// is also the first operand of the matching kind-3 record, so the two numbers must stay equal.
int32_t ascr_906_accept_pickup2355() { return flag(1427) && !flag(2355); }
int32_t ascr_906_accept_pickup2356() { return flag(1428) && !flag(2356); }
int32_t ascr_906_accept_flag352_set() { return flag(352); }

namespace {
constexpr AreaCameraCut kT906a = {{2570.96f, 2748.94f, 2092.56f}, 0xf31, 0xcb5, 0, 520.3f};
// B and C open from almost the same view: only x differs, by 3 units.
constexpr AreaCameraCut kOpenB = {{2826.77f, 2684.69f, 3092.91f}, 0xe7d, 0xedb, 0, 478.3f};
constexpr AreaCameraCut kOpenC = {{2823.77f, 2684.69f, 3092.91f}, 0xe7d, 0xedb, 0, 478.3f};
// The cuts are keyed by rising frame number: opening at 1, the shared T906A view at 120, then a
// closing view of its own at 320. C follows the same pattern but closes at 280.
constexpr AreaFrameCut kT906bCuts[] = {
    {1, kOpenB}, {120, kT906a}, {320, {{2565.33f, 2694, 3306.08f}, 0xf78, 0xf03, 0, 478.3f}}};
constexpr AreaFrameCut kT906cCuts[] = {
    {1, kOpenC}, {120, kT906a}, {280, {{2314.73f, 2579.35f, 2619.38f}, 0x78, 0xc06, 0, 520.3f}}};
}  // namespace

void T906A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT906a); }
void T906B_CAMERA_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kT906bCuts); }
void T906C_CAMERA_CONTROL(ControllerState* state) { ascr_camera_on_frames(state, kT906cCuts); }
