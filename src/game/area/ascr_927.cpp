// Area 0x927: an empty passage before the last shrine with ten stage items; it only sets up.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/effect/effect_core.h"
#include "game/loader/loader.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{3200, 400, 550, 3072}, {3900, 400, 1990, 3072}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x925, 1}, 0, 1, 0},
    {1, {0x928, 0}, 0, 2, 0},
    {13, {0, 0}, 0, 3, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr927Prefetch0, kAscr927Prefetch1}};
// The ten items (ours but for their types): player shadows of type 5 and object shadows of
// type 9, each reaching 600 from its light.
SceneEffectItem item(uint32_t type, float x) {
  SceneEffectItem s{};
  s.type = type;
  s.pos[0] = x;
  s.pos[1] = 900;
  s.pos[2] = 1200;
  s.fov = 600;
  s.colour = 0x60808080;
  return s;
}
const SceneEffectItem kItems[] = {
    item(5, 3200), item(5, 3350), item(5, 3500), item(5, 3650), item(5, 3800),     item(9, 3200),
    item(9, 3350), item(9, 3500), item(9, 3650), item(9, 3800), SceneEffectItem{},
};
// Prefetch lists are ours.
constexpr int32_t kTo925[] = {925, 406, 481, -1};
constexpr int32_t kTo928[] = {928, 406, 481, -1};

}  // namespace

void ascr_927_prefetch_0() { loader_next_area_read(kTo925); }
void ascr_927_prefetch_1() { loader_next_area_read(kTo928); }

void ascr_927_main() {
  if (g_AreaState.step != 0) return;
  ascr_passage_start(kEntries, kObjects, kCallbacks, kTriggers);
  effect_set_preroll_steps(120);
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
}
