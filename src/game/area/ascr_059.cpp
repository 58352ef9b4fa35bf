// Area 0x059: the passage between areas 0x051, 0x052 and 0x05A.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {6300, 249, 4750, 1024}, {6850, 249, 5140, 2048}, {8890, 256, 4820, 3072}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3042, 6672, 249, 4817},
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3272, 6673.2f, 302, 4820},
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 2980, 6685, 249, 4695},
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 2760, 6674.3f, 302, 4700.7f},
    {-1},
};

// In the exit records of type 1 the pair is the target area and its door. Three of the type 13
// records wait for enemy set 1, 2 or 3; since emset holds one value, at most one of them passes at
// a time. The fourth names no acceptance form.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x052, 1}, 0, 1, 0},
    {1, {0x051, 1}, 0, 2, 0},
    {1, {0x05a, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 5, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 5, kAscrAcceptEmset2},
    {13, {3, 0}, 0, 5, kAscrAcceptEmset3},
    {13, {2, 0}, 0, 4, 0},
    {-1},
};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    455, 1209, 872, 799,
    481, -1};  // Area/area051.ldt, Enemy/em07.ldt, Enemy/em1e.ldt, Enemy/em01.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {
    455, 760, 541, 481, -1};  // Area/area051.ldt, Enemy/em28.ldt, Enemy/em33.ldt, Area/areaset.dat
// This is the one list that reads area 0x05A; lists 0, 1 and 3 all begin with area 0x051's file
// and differ in the enemy files that follow.
constexpr int32_t kPrefetch2[] = {456, 668, 481,
                                  -1};  // Area/area05a.ldt, Npc/npc11.ldt, Area/areaset.dat
constexpr int32_t kPrefetch3[] = {
    455, 824, 1210, 481, -1};  // Area/area051.ldt, Enemy/em32.ldt, Enemy/em00.ldt, Area/areaset.dat
// Keep the order: slot n holds the id of prefetch n, and each prefetch function reads the list of
// the same number.
constexpr AreaExitHookTable kCallbacks = {
    {kAscr059Prefetch0, kAscr059Prefetch1, kAscr059Prefetch2, kAscr059Prefetch3}};
}  // namespace

void ascr_059_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_059_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_059_prefetch_2() { loader_next_area_read(kPrefetch2); }
void ascr_059_prefetch_3() { loader_next_area_read(kPrefetch3); }

void ascr_059_main() {
  // The room has no work per frame: once the step has left 0, each call returns here.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
