// Area 0x207: a room of stage objects with a save point and no events; nothing runs after its
// set-up.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2b.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{3200, 400, 550, 0xc00}, {3900, 400, 1990, 0xc00}};

// New rows must go before the {-1} row that closes the table.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {0x634, 0xc03, 0x161, 1, 0, 0}, 0xcd3, 3984.9f, 400, 877.4f},
    {0, 5, 0x15, 0, 0, 1, {0x700, 0xc01, 0x16b, 1, 0, 0x18}, 0x7fa, 1914, 400, 2050.9f},
    {0, 5, 0x5f, 0, 0, 1, {0x80f, 0xc02, 0xfb, 0x14, 0, 0}, 0xfb4, 2010, 400, 460},
    {0, 6, 0x7f, 0, 0, 1, {0x884, 0, 0x7b, 1, 0x50, 0x46}, 0x6f6, 2326, 456, 988},
    {0, 6, 0xa2, 0, 0, 1, {}, 0xc26, 3110, 400.17f, 1700.4f},
    {0, 5, 0x56, 0, 0, 1, {}, 0xe62, 3736, 399, 2010},
    {-1},
};

// The last field is where the tables of areas 0x208 and 0x209 name an acceptance routine; it is 0
// in these rows, so none of them names one.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x205, 1}, 0, 1, 0}, {1, {0x208, 0}, 0, 2, 0},  {2, {4, 0}, 0, 4, 0},
    {6, {0x101, 0}, 0, 5, 0}, {2, {3, 0}, 0, 9, 0},      {2, {5, 2}, 0, 9, 0},
    {13, {0, 0}, 0, 10, 0},   {13, {1, 0}, 0, 11, 0},    {-1},
};

constexpr TriggerView kView = {{2692.33f, 557.03f, 740.03f}, 0x71, 0xfcc, 0, {}, 430.3f};

// Both lists end in -1 and are read by the two prefetch routines, which the set-up installs as
// exit hooks; ascr_207_main itself never reads them.
constexpr int32_t kPrefetch0[] = {604, 172, 605, 606, -1};
constexpr int32_t kPrefetch1[] = {100, 101, 102, 365, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr207Prefetch0, kAscr207Prefetch1}};
constexpr int32_t kPrerollSteps = 120;

}  // namespace

void ascr_207_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_207_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_207_main() {
  // The calls below run only while the area step is 0. On any other step the script does nothing,
  // so whatever this room needs has to be put in place in this one pass.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_set_view(kView);
  effect_set_preroll_steps(kPrerollSteps);
  scrfx_set_stage_data(0, 0, 0);
}
