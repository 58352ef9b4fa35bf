// Area 0xD0A: the landing above the lift hall. Its two questions lead to the 'T' event that
// opens the way back down.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// These flags open the landing in stages: 3072 lets the second question be put, 3075 closes that
// question and opens the event, and 3078 closes the event and opens the exit to 0xD09.
constexpr uint32_t kFlagAsked = 3072, kFlagTold = 3073, kFlagUp = 3075, kFlagBack = 3078;
constexpr int32_t kEventFile = 514;

constexpr AreaEntryPoint kEntries[] = {{3375, 3001, 3012, 0x3c2}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0x5b, 3787, 2999, 2510},
    {0, 6, 0xae, 0, 0, 1, {}, 0, 3218, 3113, 2951},
    {0, 6, 0xae, 0, 1, 1, {}, 0, 3241, 3113, 2951.1f},
    {0, 6, 0xa2, 0, 0, 1, {}, 0x400, 3433, 2999.2f, 3390.4f},
    {-1},
};
// Condition indices of the way back and of the event are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0xd0b, 0}, 0, 2, 0},
    {1, {0xd09, 1}, 0, 7, kAcceptD0aFlag3078Set},
    {18, {1, uint16_t(kFlagUp)}, 0, 3, kAcceptD0aQuestionUp},
    {18, {0, uint16_t(kFlagAsked)}, 0, 1, kAcceptD0aNotAsked},
    {5, {0, 0}, 0, 8, kAcceptD0aT0},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {2, {2, 0}, 0, 6, kAcceptD0aNotAsked},
    {-1},
};
// Hook 0 reads ahead for 0xD0B and hook 1 for 0xD09, in the order of the two exits in kTriggers.
constexpr AreaExitHookTable kCallbacks = {{kAscrD0aPrefetch0, kAscrD0aPrefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTd0aaElevator, "TD0AA_ELEVATOR_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}},
                                        {0x1106080f, 1, true, {3605, 3071, 2532}, 99990}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD0b[] = {517, 406, 481, -1};
constexpr int32_t kToD09[] = {511, 406, 481, -1};

constexpr AreaCameraCut kLiftView = {{3769, 3246.92f, 3174}, 0xf76, 0x342, 0, 522.3f};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_d0a_prefetch_0() { loader_next_area_read(kToD0b); }
void ascr_d0a_prefetch_1() { loader_next_area_read(kToD09); }

void ascr_d0a_main() {
  if (g_AreaState.step != 0) {
    // The same table must be given here as at the start below, with its count.
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_d0a_event_setup() {
  // The event's bit is raised only while flag 3072 is clear; the file and the triggers are asked
  // for on every call.
  if (!flag(kFlagAsked)) progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// True from the setting of 3072 to the setting of 3075.
int32_t ascr_d0a_accept_question_up() { return flag(kFlagAsked) && !flag(kFlagUp); }
// Either flag is enough to close the first question, and the trigger that shares this test closes
// with it.
int32_t ascr_d0a_accept_not_asked() { return !flag(kFlagAsked) && !flag(kFlagTold); }
// Neither this test nor the two above set a flag, so asking again gives the same answer until a
// flag changes.
int32_t ascr_d0a_accept_t0() { return flag(kFlagUp) && !flag(kFlagBack); }

// This event moves nothing itself; the shared camera control gets the controller's state and the
// one view.
void TD0AA_ELEVATOR_CONTROL(ControllerState* state) { ascr_camera_control(state, kLiftView); }
