// Area 0xD08: the upper hall. Its stage object turns group 3 of the first stage model about the
// hall's pivot; the camera zone picks whether the hall's group 1 is drawn; once the lift below
// is lowered and not yet raised, the way down enters the lift hall by its lower door.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagLowered = 551, kFlagRaised = 554;
constexpr uint16_t kPrerollSteps = 360;

constexpr AreaEntryPoint kEntries[] = {{729, 4547, 3329, 0}, {805, 6952, 4922, 0x2b7}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xe6, 0, 0, 0, {}, 0, 2360, 400, 4837},
    {0, 6, 0x9e, 0, 0, 0, {}, 0, -757.1f, 2240.9f, 5501.6f},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {2, {0, 0}, 0, 3, 0},
    {1, {0xd07, 1}, 0, 1, 0},
    {1, {0xd09, 0}, 0, 2, kAcceptD08ExitDoor0},
    {1, {0xd09, 3}, 0, 2, kAcceptD08ExitDoor3},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrD08Prefetch0, kAscrD08Prefetch1}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD07[] = {511, 406, 481, -1};
constexpr int32_t kToD09[] = {511, 406, 481, 49, -1};

constexpr AscrPivot kPivot = {
    {-753.28f, 2228.44f, 5523.19f, 1}, 0, 3, 0x2009e06, 0x9e06, 0x2009e06, true};

bool lower_door() { return game_flag_test(kFlagLowered) && !game_flag_test(kFlagRaised); }

}  // namespace

void ascr_d08_prefetch_0() { loader_next_area_read(kToD07); }
void ascr_d08_prefetch_1() { loader_next_area_read(kToD09); }

void ascr_d08_zone_groups() { ascr_staged_zone_groups(); }

void ascr_d08_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_d08_zone_groups));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_register_triggers(kTriggers);
  effect_set_preroll_steps(kPrerollSteps);
  ascr_staged_overlays();
}

int32_t ascr_d08_accept_exit_door0() { return lower_door() ? 0 : 1; }
int32_t ascr_d08_accept_exit_door3() { return lower_door() ? 1 : 0; }

void ascr_d08_sound_at_point(GameObject* object, int16_t, int16_t, int16_t, float, Mat4* out) {
  ascr_pivot_start(kPivot, object, out);
}

void ascr_d08_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out) {
  ascr_pivot_turn(kPivot, object, x, y, z, scale, out);
}
