// Area 0x306: a room of stage 3 with two placed effects, whose stage-model groups follow the
// camera zone and whose stage callback picks the parts drawn in the first pass.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage3_rooms.h"
#include "game/area/ascr_stage3b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{2090, 1350, 2040, 0xbf6}, {623, 332, 2506, 0x400}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0xf3, 0, 0, 1, {}, 0, 2203, 1543, 2141}, {-1}};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x303, 2}, 0, 1, 0},
    {1, {0x307, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};

// Parameter bytes 0-4 and halfword 12 = 50.
constexpr PlacedEffectRecord kPlaced[] = {
    {0x110b0005, 1500, 1000, 2350, {0x3f, 0x3f, 0x3f, 0, 0x0a, 0, 0, 0, 0, 0, 0, 0, 50}},
    {0x110b0005, 880, 550, 1810, {0x3f, 0x3f, 0x3f, 0, 0x0a, 0, 0, 0, 0, 0, 0, 0, 50}},
    {0xff, 0, 0, 0, {}},
};

constexpr int32_t kPrefetch0[] = {761, 799, 798, 757, 406, 481, -1};
constexpr int32_t kPrefetch1[] = {384, 1229, 996, 385, 799, 798, 757, 406, 481, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr306Prefetch0, kAscr306Prefetch1}};

// Shared by the set-up, which clears it, and the zone callback, which compares the camera zone
// with it.
AscrZoneWatch g_watch;

}  // namespace

void ascr_306_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_306_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Works on a change of zone alone. Zone 1 shows group 2, zone 2 shows group 1, and any other zone
// shows groups 1 and 3.
void ascr_306_zone_groups() {
  uint8_t zone;
  if (!ascr_zone_watch_changed(g_watch, &zone)) return;
  ascr_stage_group_show(1, zone != 1);
  ascr_stage_group_show(2, zone == 1);
  ascr_stage_group_show(3, zone != 1 && zone != 2);
}

// Decides pass 0 and answers -1 for the others. Model 1 keeps its part 0; every other model keeps
// parts 0, 1, 3 to 8 and 26, so part 2 gives 0 and part 8 gives 1.
int32_t ascr_306_stage_callback(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != 0) return -1;
  if (model == 1) return part == 0 ? 1 : 0;
  const bool drawn = part <= 1 || (part >= 3 && part <= 8) || part == 26;
  return drawn ? 1 : 0;
}

void ascr_306_main() {
  if (g_AreaState.step == 0) {
    ascr_setup_begin();
    ascr_place_player(kEntries);
    area_spawn_objects(kObjects);
    ascr_set_exit_hooks(kCallbacks);
    ascr_register_triggers(kTriggers);
    ascr_stage3_room_stage_data(ascr_stage_filter_index(ascr_306_stage_callback));
    // Forgets the zone of an earlier visit, which would otherwise be compared with the zone of
    // this one.
    g_watch = AscrZoneWatch{};
    effect_spawn_list(kPlaced);
  }
  // Outside the step test, so the callback is added on the set-up call as well as on each later
  // one, after the watch has been cleared.
  callback_list_add(&game_record().callbacks, callback_code(ascr_306_zone_groups));
}
