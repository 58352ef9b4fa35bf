// Area 0x051: a windy room (the sway oscillator starts here) between the hub and area 0x059.
#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr SwayParams kSway = {0, 20, 0, 0.0f, 0.01f, 0.05f, 0.02f, 0.04f};

constexpr AreaEntryPoint kEntries[] = {
    {5550, 250, 5650, 1024}, {6895, 250, 5308, 4096}, {6888, 254, 5969, 2500}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xc1, 0, 0, 1, {}, 4045, 5907.7f, 435.7f, 5574.2f},
    {0, 5, 0xc2, 0, 0, 1, {}, 0, 6010.9f, 687.4f, 5624.6f},
    {0, 5, 0xc3, 0, 0, 1, {}, 0, 6397.1f, 461.2f, 5498.2f},
    {0, 5, 0xc4, 0, 0, 1, {}, 2048, 6147.6f, 439.6f, 5898},
    {0, 5, 0xc5, 0, 0, 1, {}, 2048, 6160.4f, 652.8f, 5834.5f},
    {-1},
};

// A row of kind 1 gives the next room and its door, so {0x050, 1} is the hub's door 1. A row of
// kind 13 gives a place in kCallbacks: at 4 the enemy sets 1, 2 and 3 pick hooks 0, 1 and 4 for
// area 0x050, at 5 they pick 2, 3 and 5 for area 0x059. Reordering the hooks without changing
// these rows would read the wrong files.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x050, 1}, 0, 1, 0},
    {1, {0x059, 1}, 0, 2, 0},
    {13, {0, 0}, 0, 4, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 4, kAscrAcceptEmset2},
    {13, {4, 0}, 0, 4, kAscrAcceptEmset3},
    {13, {2, 0}, 0, 5, kAscrAcceptEmset1},
    {13, {3, 0}, 0, 5, kAscrAcceptEmset2},
    {13, {5, 0}, 0, 5, kAscrAcceptEmset3},
    {-1},
};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    452,  799, 798, 1209, 481,
    1229, 4,   -1};  // Area/area050.ldt, Enemy/em01.ldt, Enemy/em29.ldt, Enemy/em07.ldt,
                     // Area/areaset.dat, Sb/sb00.ldt, Weapon/wp0f02.ldt
constexpr int32_t kPrefetch1[] = {
    452, 872, 481, 1229,
    4,   -1};  // Area/area050.ldt, Enemy/em1e.ldt, Area/areaset.dat, Sb/sb00.ldt, Weapon/wp0f02.ldt
// The three lists for area 0x059 all hold Enemy/em11.ldt; the other enemies change with the set.
// List 5 has the files of list 3 without Enemy/em34.ldt, in another order.
constexpr int32_t kPrefetch2[] = {
    454, 1210, 798, 1209,
    756, 481,  -1};  // Area/area059.ldt, Enemy/em00.ldt, Enemy/em29.ldt, Enemy/em07.ldt,
                     // Enemy/em11.ldt, Area/areaset.dat
constexpr int32_t kPrefetch3[] = {
    454, 707, 413, 760, 541,
    756, 481, -1};  // Area/area059.ldt, Enemy/em34.ldt, Enemy/em10.ldt, Enemy/em28.ldt,
                    // Enemy/em33.ldt, Enemy/em11.ldt, Area/areaset.dat
constexpr int32_t kPrefetch4[] = {
    452, 1229, 4, 690, 458,
    872, 481,  -1};  // Area/area050.ldt, Sb/sb00.ldt, Weapon/wp0f02.ldt, Enemy/em2d.ldt,
                     // Event/event510.lev, Enemy/em1e.ldt, Area/areaset.dat
constexpr int32_t kPrefetch5[] = {
    454, 541, 413, 760,
    756, 481, -1};  // Area/area059.ldt, Enemy/em33.ldt, Enemy/em10.ldt, Enemy/em28.ldt,
                    // Enemy/em11.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr051Prefetch0, kAscr051Prefetch1, kAscr051Prefetch2,
                                           kAscr051Prefetch3, kAscr051Prefetch4,
                                           kAscr051Prefetch5}};
}  // namespace

// A hook takes no argument, so each list needs a function of its own to hand it to the loader.
void ascr_051_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_051_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_051_prefetch_2() { loader_next_area_read(kPrefetch2); }
void ascr_051_prefetch_3() { loader_next_area_read(kPrefetch3); }
void ascr_051_prefetch_4() { loader_next_area_read(kPrefetch4); }
void ascr_051_prefetch_5() { loader_next_area_read(kPrefetch5); }

void ascr_051_main() {
  // Everything below runs in step 0 alone; unlike the hub, this room has no ambient sounds to keep
  // up in later steps.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  // Set before the triggers are registered, since their rows of kind 13 refer to these hooks by
  // number.
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  sway_start(kSway);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}
