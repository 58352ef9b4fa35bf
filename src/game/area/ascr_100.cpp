// Area 0x100: the first room of stage 1, lit by its window beams. Its one map callback fetches
// the next room's files by whether the arrival event has been seen.
#include "game/area/area_scripts.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {2892, 321, 5371, 2048}, {2550, 130, 4470, 1024}, {4368, 674, 3117, 3780}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xf2, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3381, 3348.5f, 135, 3923},
    {0, 5, 0xf2, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3381, 3385.2f, 135, 3993},
    {0, 5, 0xf2, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3381, 3421, 135, 4064},
    {0, 5, 0xf2, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3336, 3605.8f, 135, 4154},
    {0, 5, 0xf2, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3336, 3574.6f, 135, 4081},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x101, 0}, 0, 3, 0},
    {2, {0, 0}, 0, 1, 0},
    {2, {1, 0}, 0, 2, 0},
    {2, {2, 1}, 0, 1, 0},
    {2, {3, 1}, 0, 2, 0},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};

// The second value numbers the sounds 0 to 4. ascr_ambient_start and ascr_ambient_keep must both
// be given this same table and count.
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, true, {4478, 857, 2810}, 98000},
    {0x1206080f, 1, true, {3148, 496, 5474}, 94000},
    {0x1306080f, 2, true, {2655, 497, 5470}, 94000},
    {0x1406080f, 3, true, {2543, 321, 4696}, 94000},
    {0x1806080f, 4, false, {}},
};

// The next room's files, ended by -1: with the arrival event seen, or before it.
AreaFileList g_prefetch_seen({"Area\\area101.ldt", "Sb\\sb00.ldt", "Npc\\npc06.ldt",
                              "Npc\\npc0b.ldt", "Event\\event101.lev", "Npc\\npc1a.ldt",
                              "Area\\ivuset.dat", "Area\\areaset.dat", "Weapon\\wp0000.ldt"});
AreaFileList g_prefetch_first({"Area\\area101.ldt", "Enemy\\em06.ldt", "Enemy\\em29.ldt",
                               "Npc\\npc00.ldt"});
// Its one hook answers to number 0 in the type 13 row of kTriggers.
constexpr AreaExitHookTable kCallbacks = {{kAscr100Prefetch0}};

// Flag 334 is only read here: it picks the prefetch list, and it decides whether setup changes the
// area's emset.
constexpr uint32_t kFlagArrived = 334;
constexpr float kDrawRange = 3600.0f;

}  // namespace

// The choice is made when the callback runs, not at setup, so a flag 334 set during the visit
// already selects the longer list.
void ascr_100_prefetch_0() {
  loader_next_area_read(game_flag_test(kFlagArrived) ? g_prefetch_seen.ids()
                                                     : g_prefetch_first.ids());
}

void ascr_100_main() {
  // Step 0 builds the room; on any later step the call only keeps the ambient sounds going and
  // must not reach the spawns below, which would add the objects again.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  // Static, so the table outlives this call: what is handed on is an address got from it. No count
  // goes with it, so the empty item marks its end.
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), scene_caster_item(8, 0),
                                           SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_window_lights_spawn(true);
  effect_set_draw_range(kDrawRange);
  screfc_image_pass_off();
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Before the arrival event emset keeps whatever value it had; nothing here resets it to 0.
  if (game_flag_test(kFlagArrived)) g_AreaState.emset = 1;
}
