// Area 0x308: a room of stage 3 with a save point, before the last area of the stage; nothing
// runs after its set-up.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3_rooms.h"
#include "game/area/ascr_stage3b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagMsg = 683;

// The room has a single arrival point, which the exit trigger of 0x307 reaches with 0. A way back
// from another room would need its own entry added behind it.
constexpr AreaEntryPoint kEntries[] = {{2686, 100, 1252, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x32, 0, 0, 1, {0x2ab}, 0xf38, 2285, 80, 770},
    {0, 5, 0x15, 0, 0, 1, {0x703, 0xc00, 0x16b, 1, 0, 5}, 0x76c, 1017, 501, 1522},
    {-1},
};

// Both exits are open from the start, as their accept column is 0; the one record with a condition
// is the message tied to flag 683.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x309, 0}, 0, 1, 0},
    {1, {0x307, 1}, 0, 2, 0},
    {6, {0x101, 0}, 0, 4, 0},
    {2, {1, 1}, 0, 7, kAccept308Flag683Clear},
    {13, {0, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {-1},
};

constexpr PlacedEffectRecord kPlaced[] = {
    {0x060b0002, 1027.52f, 620.8f, 1011.45f, {}},
    {0xff, 0, 0, 0, {}},
};
constexpr TriggerView kView = {{1244.83f, 613.47f, 1106.05f}, 0xfc7, 0x33c, 0, {}, 430.3f};

constexpr int32_t kPrefetch0[] = {384, 385, 798, 799, 757, 387, 1229, 996, -1};
constexpr int32_t kPrefetch1[] = {388, 1229, 996, 389, 390, 390, 1226, 391, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr308Prefetch0, kAscr308Prefetch1}};

}  // namespace

void ascr_308_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_308_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Everything happens at step 0. The triggers are registered here too, since the room has no events
// to prepare and needs no separate trigger function.
void ascr_308_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_set_exit_hooks(kCallbacks);
  effect_spawn_list(kPlaced);
  // Passes 0 where 0x306 passes the index of its stage callback: this room has no part filter.
  ascr_stage3_room_stage_data(0);
  ascr_set_view(kView);
}

// The message is offered until flag 683 is set.
int32_t ascr_308_accept_flag683_clear() { return !game_flag_test(kFlagMsg); }
