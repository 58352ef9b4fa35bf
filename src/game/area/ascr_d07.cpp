// Area 0xD07: the stair hall. Its stage object turns group 1 of the first stage model about the
// hall's pivot.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kPrerollSteps = 360;

constexpr AreaEntryPoint kEntries[] = {{2614, 436, 2170, 0x4be}, {1979, 2264, 2180, 0x6cf}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xe6, 0, 0, 0, {}, 0, 2360, 400, 4837},
    {0, 6, 0x9e, 0, 0, 0, {}, 0, -723.4f, 2091.4f, 5501.6f},
    {0, 5, 0xe4, 0, 0, 0, {}, 0, 0, 0, 0},
    {0, 5, 0x14, 0, 0, 1, {1616, 3072, 356, 1}, 0xed8, 3343, 2048, 2088},
    {-1},
};
constexpr TriggerRecord kTriggers[] = {
    {1, {0xd08, 0}, 0, 1, 0},
    {1, {0xd05, 1}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
// Hook 0 reads ahead for 0xD08 and hook 1 for 0xD05, in the order of the two exits in kTriggers.
constexpr AreaExitHookTable kCallbacks = {{kAscrD07Prefetch0, kAscrD07Prefetch1}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD08[] = {509, 406, 481, -1};
constexpr int32_t kToD05[] = {507, 406, 481, -1};

// The 0 and the 1 after the point pick the first stage model and its group 1. The start and the
// turn below must use the same record.
constexpr AscrPivot kPivot = {
    {-706.33f, 2047.13f, 5521.94f, 1}, 0, 1, 0x2009e06, 0x9e06, 0x2009e06, true};

}  // namespace

void ascr_d07_prefetch_0() { loader_next_area_read(kToD08); }
void ascr_d07_prefetch_1() { loader_next_area_read(kToD05); }

void ascr_d07_main() {
  // All the work is done on the setup call; this hall has nothing to keep up afterwards.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  // With no event setup in this hall, the triggers are registered here, not in a separate function
  // as in 0xD05.
  ascr_register_triggers(kTriggers);
  effect_set_preroll_steps(kPrerollSteps);
  ascr_staged_overlays();
}

void ascr_d07_sound_at_point(GameObject* object, int16_t, int16_t, int16_t, float, Mat4* out) {
  ascr_pivot_start(kPivot, object, out);
}

// The angles and scale go through unchanged; the start above ignores its own and needs just the
// object and the output matrix.
void ascr_d07_scr_matrix_set(GameObject* object, int16_t x, int16_t y, int16_t z, float scale,
                             Mat4* out) {
  ascr_pivot_turn(kPivot, object, x, y, z, scale, out);
}
