// Area 0x30A: a passage of stage 3 between areas 0x301 and 0x302 with water; the way back to
// 0x301 opens the enemy set 1 once game flag 3072 holds.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3b.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagSet1 = 3072, kFlagOther = 280;

constexpr AreaEntryPoint kEntries[] = {{3900, 200, 1500, 0x400}, {7350, 294, 2200, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0xd45, 6662, 356, 1546},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0x684, 5010, 209, 1203},
    {0, 5, 0x14, 0, 0, 1, {0x61e, 0xc00, 0x19f, 1}, 0x138, 6317, 454, 861},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x301, 1}, 0, 1, 0},
    {1, {0x302, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {13, {1, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};

constexpr int32_t kPrefetch0[] = {402, 405, 799, 1209, -1};
constexpr int32_t kPrefetch1Before[] = {758, 1229, 996, 798, 1226, 759, 1209, 481, -1};
constexpr int32_t kPrefetch1After[] = {758, 1209, 481, 1229, 996, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr30aPrefetch0, kAscr30aPrefetch1}};

}  // namespace

void ascr_30a_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_30a_prefetch_1() {
  loader_next_area_read(game_flag_test(kFlagOther) ? kPrefetch1After : kPrefetch1Before);
}

void ascr_30a_main() {
  if (g_AreaState.step != 0) {
    if (game_flag_test(kFlagSet1)) g_AreaState.emset = 1;
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  // The surface records are not known; the list holds only its end.
  static const uint32_t kWaters[] = {0};
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
}
