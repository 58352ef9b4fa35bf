// Area 0x917: a passage beside the sockets of area 0x916, whose part groups it shows the same way.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

// Flag 2596 splits the way to 0x918 in two: set opens the exit, clear leaves the message in its
// place. Flag 3072 guards the exit back to 0x916.
constexpr uint32_t kFlagWayOpen = 2596, kFlagAnswered = 3072;

constexpr AreaEntryPoint kEntries[] = {
    {3192, 3001, 2683, 0}, {3700, 3196, 3340, 3072}, {2850, 2999, 3650, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x74, 0, 0, 1, {}, 0, 3200, 3001, 2900},
    {0, 5, 0x69, 0, 0, 1, {}, 0, 3400, 3100, 3100},
    {0, 5, 0x5f, 0, 0, 1, {}, 0, 3000, 3000, 3300},
    {0, 6, 0xb6, 0, 0, 1, {}, 0, 2900, 2999, 3500},
    {-1},
};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x918, 0}, 0, 1, kAccept917Flag2596Set},
    {1, {0x916, 2}, 0, 0, kAccept917Flag3072Set},
    {18, {0, uint16_t(kFlagAnswered)}, 0, 2, kAccept916Socket1Set},
    {2, {1, 0}, 0, 1, kAccept917Msg1},
    {2, {2, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr917Prefetch0, kAscr917Prefetch1}};

// Prefetch lists are ours.
constexpr int32_t kTo918a[] = {918, 406, 481, -1};
constexpr int32_t kTo918b[] = {918, 919, 406, 481, -1};
constexpr int32_t kTo916[] = {916, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

// Flag 556 set adds 919 behind 918, so the area after next is read too.
void ascr_917_prefetch_0() { loader_next_area_read(flag(556) ? kTo918b : kTo918a); }
void ascr_917_prefetch_1() { loader_next_area_read(kTo916); }

void ascr_917_main() {
  // Nothing runs after setup, so a socket flag that changes while the player is here is not shown
  // until the next arrival.
  if (g_AreaState.step != 0) return;
  ascr_passage_start(kEntries, kObjects, kCallbacks, kTriggers);
  // Comes after the common start and reads flags 2601 to 2604, the same state that area 0x916
  // displays.
  ascr_916_socket_groups();
}

int32_t ascr_917_accept_flag2596_set() { return flag(kFlagWayOpen); }
int32_t ascr_917_accept_flag3072_set() { return flag(kFlagAnswered); }
// Passes the opposite of the exit test, so the message is offered only while the way to 0x918 is
// closed.
int32_t ascr_917_accept_msg1() { return ascr_message_sound_if(!flag(kFlagWayOpen)); }
