// Area 0x052: a small room off the hub whose placed effects start settled.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kPrerollSteps = 120;

constexpr AreaEntryPoint kEntries[] = {
    {165, 0, 509, 1024}, {800, 0, 650, 3072}, {150, 350, 375, 1024}, {150, 350, 619, 1175}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x16, 0, 0, 1, {656, 0, 0, 0, 0, 1}, 0, 150, 0, 750},
    {0, 5, 0x17, 0, 0, 1, {657, 0, 0, 0, 0, 1}, 0, 200, 0, 800},
    {0, 5, 0x17, 0, 0, 1, {658, 0, 0, 0, 0, 1}, 0, 175, 0, 675},
    {0, 5, 0x17, 0, 0, 1, {659, 0, 0, 0, 0, 1}, 0, 150, 0, 375},
    {0, 5, 0x53, 0, 0, 1, {671, 0, 0, 1, 383, 0}, 2048, 275, 0, 776},
    {0, 5, 0x54, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3072, 689.3f, 50, 494.6f},
    {-1},
};

// The three rows of kind 13 all lead to area 0x050: at 7 the enemy sets 1, 2 and 3 pick hooks 0, 1
// and 2. The exit to area 0x059 has no such row, so no list is read ahead for it here.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x050, 2}, 0, 1, 0},
    {1, {0x059, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 7, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 7, kAscrAcceptEmset2},
    {13, {2, 0}, 0, 7, kAscrAcceptEmset3},
    {-1},
};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    452,  1210, 1209, 799, 481,
    1229, 4,    -1};  // Area/area050.ldt, Enemy/em00.ldt, Enemy/em07.ldt, Enemy/em01.ldt,
                      // Area/areaset.dat, Sb/sb00.ldt, Weapon/wp0f02.ldt
constexpr int32_t kPrefetch1[] = {
    452,  802, 760, 541, 481,
    1229, 4,   -1};  // Area/area050.ldt, Enemy/em06.ldt, Enemy/em28.ldt, Enemy/em33.ldt,
                     // Area/areaset.dat, Sb/sb00.ldt, Weapon/wp0f02.ldt
constexpr int32_t kPrefetch2[] = {
    452, 1229, 4, 690, 458,
    872, 481,  -1};  // Area/area050.ldt, Sb/sb00.ldt, Weapon/wp0f02.ldt, Enemy/em2d.ldt,
                     // Event/event510.lev, Enemy/em1e.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {
    {kAscr052Prefetch0, kAscr052Prefetch1, kAscr052Prefetch2}};
}  // namespace

// The number in the name is the hook's place in kCallbacks and so the number used in kTriggers; in
// this room it is one less than the enemy set.
void ascr_052_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_052_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_052_prefetch_2() { loader_next_area_read(kPrefetch2); }

void ascr_052_main() {
  // Past step 0 the call does nothing, so the objects are not placed twice and the preroll is not
  // set again.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  // The hooks are in place before the triggers that name them are registered; the objects follow
  // the triggers here, unlike in area 0x051.
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  effect_set_preroll_steps(kPrerollSteps);
}
