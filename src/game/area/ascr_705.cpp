// Area 0x705: the watched spot. Standing still on one spot long enough, with no enemy left, turns
// the camera to a hidden object and scatters orbs around it.
#include <cmath>
#include <iterator>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage7_watch.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"

namespace {

// Sets the area up on a call that finds the step at 0; on later calls it advances a watch and
// keeps one ambient sound going. The watch logic is a shared helper: this code gives it the fixed
// values in kWatch and the changing state in g_watch, which two small getters let other code read.
// The acceptance functions only read game flags, and the prefetch functions choose a number list
// by set.
constexpr uint32_t kFlagGateB = 1293, kFlagKeyFound = 1492, kFlagRevealed = 561, kFlagTaken = 514;
// The four points go corner by corner round a rectangle in x and z: x 12120.85 to 12230.85 and z
// 8470.23 to 8640.23, so 110 by 170.
constexpr AscrWatchValues kWatch = {kFlagTaken,
                                    kFlagRevealed,
                                    {{12120.85f, 0, 8470.23f, 1},
                                     {12230.85f, 0, 8470.23f, 1},
                                     {12230.85f, 0, 8640.23f, 1},
                                     {12120.85f, 0, 8640.23f, 1}},
                                    {{12357.9f, 1373.7f, 8532.37f}, 4019, 1012, 0, 472.3f}};

constexpr AreaEntryPoint kEntries[] = {{13420, 1000, 8400, 3072}, {11900, 1000, 9400, 0x800}};
// Positions and keys are ours; the hidden object stands where the reveal camera sees it whole.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 210, 0, 0, 1, {}, 0, 11700, 1100, 8550},
    {0, 5, 210, 1, 1, 1, {}, 0, 11700, 1000, 8350},
    {0, 5, 210, 2, 2, 1, {}, 0, 11700, 1000, 8750},
    {0, 5, 209, 0, 0, 1, {}, 0, 12300, 1000, 8200},
    {0, 5, 209, 0, 1, 1, {}, 0, 12500, 1000, 8200},
    {0, 5, 209, 0, 2, 1, {}, 0, 12700, 1000, 8200},
    {0, 5, 209, 0, 3, 1, {}, 0, 12900, 1000, 8200},
    {0, 5, 209, 0, 4, 1, {}, 0, 13100, 1000, 8200},
    {-1},
};
// Condition indices and message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x701, 2}, 0, 1, kAccept705Exit701},
    {1, {0x706, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, kAccept705Msg0},
    {13, {0, 0}, 0, 4, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},
    {-1},
};
// Seven triggers and the -1 end record; adding or dropping a trigger means changing this number
// too.
static_assert(std::size(kTriggers) == 8);
constexpr AreaExitHookTable kCallbacks = {{kAscr705Prefetch0, kAscr705Prefetch1}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {13600, 1220, 8400}}};

constexpr int32_t kSlot0Set1[] = {860, 861, 406, 481, -1};
constexpr int32_t kSlot1Set1[] = {873, 874, 866, 798, 406, 481, -1};
constexpr int32_t kSlot1Set2[] = {873, 874, 1209, 872, 798, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {873, 874, 1210, 406, 481, -1};

AscrWatch g_watch;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_705_prefetch_0() { ascr_prefetch_by_set({nullptr, kSlot0Set1, nullptr, nullptr}); }
// The place in the braces is the set number: kSlot1Set3 stands at index 3, and the null at index 0
// means no list for set 0.
void ascr_705_prefetch_1() { ascr_prefetch_by_set({nullptr, kSlot1Set1, kSlot1Set2, kSlot1Set3}); }

void ascr_705_main() {
  if (g_AreaState.step != 0) {
    ascr_watch_step(g_watch, kWatch);
    // kSounds has no end record, unlike the object and trigger tables, so its length goes with it.
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  // Data sets are chosen for doors 0 and 1 only, as many as kEntries has; with another door the
  // camera selection is left as it was.
  if (ascr_current_door() < 2)
    cam_select_data_set(&game_record().camera_controller, ascr_current_door());
  ascr_ambient_start(kSounds, std::size(kSounds));
  // g_watch outlives a visit to the area, so without this a second visit would go on from the old
  // step and count.
  g_watch = AscrWatch{};
}

// Flag 1492 turns this exit off and the message below on, so the two are never accepted together.
int32_t ascr_705_accept_exit701() { return flag(kFlagGateB) && !flag(kFlagKeyFound); }
int32_t ascr_705_accept_msg0() { return flag(kFlagKeyFound); }

uint8_t ascr_705_watch_step() { return g_watch.step; }
uint16_t ascr_705_watch_count() { return g_watch.count; }
