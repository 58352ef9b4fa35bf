// Area 0x802: shows and hides stage-model groups by where the player stands; its passage to area
// 0x804 opens with flag 1296.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagPassage = 1296, kFlagVisited = 1490, kFlagZonesOff = 734;
// Rows after the first are ours.
constexpr AreaEntryPoint kEntries[] = {{5550, 340, 4150, 2560},
                                       {3300, 340, 2600, 0},
                                       {2800, 340, 3400, 1024},
                                       {3600, 340, 3300, 3072},
                                       {4200, 340, 2900, 2048}};
// Positions, numbers and keys are ours but for the kind-188 number.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 116, 0, 0, 1, {}, 0, 5200, 340, 4000}, {0, 5, 116, 0, 1, 1, {}, 0, 4800, 340, 3800},
    {0, 5, 116, 0, 2, 1, {}, 0, 4400, 340, 3600}, {0, 5, 188, 0, 1, 1, {}, 0, 3500, 340, 2500},
    {0, 5, 20, 0, 0, 1, {}, 0, 3000, 340, 3200},  {0, 5, 20, 0, 1, 1, {}, 0, 3100, 340, 3300},
    {0, 5, 95, 0, 0, 1, {}, 0, 3900, 340, 3000},  {-1},
};
// Condition indices and message records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x801, 1}, 0, 1, 0},
    {1, {0x804, 0}, 0, 2, kAccept8Flag1296Set},
    {2, {0, 0}, 0, 2, kAccept8PassageShut},
    {2, {1, 0}, 0, 3, kAccept8PassageShut},
    {1, {0x803, 0}, 0, 4, 0},
    {1, {0x803, 1}, 0, 5, 0},
    {1, {0x804, 1}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {2, 0}, 0, 9, 0},
    {13, {3, 0}, 0, 10, 0},
    {13, {0, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 12, 0},
    {13, {5, 0}, 0, 13, 0},
    {13, {4, 0}, 0, 14, kAccept8Flag1296Set},
    {13, {4, 0}, 0, 15, kAccept8Flag1296Set},
    {13, {4, 0}, 0, 16, kAccept8Flag1296Set},
    {-1},
};
// Six slots share three routines: slots 1 and 3 run the same prefetch, and so do slots 2, 4 and 5.
// A change to one of those routines or its lists therefore reaches every slot that names it.
constexpr AreaExitHookTable kCallbacks = {{kAscr802Prefetch0, kAscr802Prefetch1, kAscr802Prefetch2,
                                           kAscr802Prefetch1, kAscr802Prefetch2,
                                           kAscr802Prefetch2}};
// The -1 closes the list, so new numbers go before it. Each prefetch hands over a pair of such
// lists and ascr8_next_area_by_set picks between them.
constexpr int32_t kNext0Set1[] = {694, 695, 760, 541, 756, 406, 481, -1};
constexpr int32_t kNext0[] = {694, 695, 413, 601, 406, 481, -1};
constexpr int32_t kNext1Set1[] = {697, 522, 406, 481, -1};
constexpr int32_t kNext1[] = {697, 413, 406, 481, -1};
constexpr int32_t kNext2Set1[] = {698, 413, 699, 406, 481, -1};
constexpr int32_t kNext2[] = {698, 413, 699, 601, 406, 481, -1};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 2, false, {}}};
constexpr auto kFlashes = ascr8::line<8>(ascr8::flash(3200, 500, 2600), 300, 120);
constexpr float kDrawRange = 800.0f;
// zone_now returns 0, 1 or 2, so this value can't equal a real zone and forces a refresh of both
// groups after set-up.
constexpr uint8_t kNoZone = 0xff;

uint8_t g_last_zone = kNoZone;

// Sorts the player's x and z into a zone. While an event runs the answer is 0, which leaves both
// groups shown wherever the player stands. From the entries, (3600, 3300) gives 1, (2800, 3400)
// gives 2 and (3300, 2600) gives 0.
uint8_t zone_now() {
  if (state_word_a() & kSAEventRuns) return 0;
  const Vec4& at = game_player().position;
  uint8_t z = 0;
  if (at.x > 3415 && at.z > 2483) z = 1;
  // The two regions can't overlap, since one needs x above 3415 and the other x below 3024, so the
  // order of the tests doesn't matter.
  if (at.x < 3024 && at.z > 3100) z = 2;
  return z;
}

}  // namespace

void ascr_802_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_802_prefetch_1() { ascr8_next_area_by_set(kNext1Set1, kNext1); }
void ascr_802_prefetch_2() { ascr8_next_area_by_set(kNext2Set1, kNext2); }

// Gives the zone of the last later-step call, or 255 between set-up and the first such call.
int32_t ascr_802_zone() { return g_last_zone; }

void ascr_802_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    const uint8_t z = zone_now();
    // The groups are touched on a change of zone alone. Both are set each time, so going straight
    // from zone 1 to zone 2 shows group 1 again and hides group 2.
    if (z != g_last_zone) {
      ascr_stage_group_show(1, z != 1);
      ascr_stage_group_show(2, z != 2);
    }
    g_last_zone = z;
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr8_fx11_spawn_all(kFlashes.d, std::size(kFlashes.d), 0);
  effect_set_draw_range(kDrawRange);
  ascr_ambient_start(kSounds, std::size(kSounds));
  if (!game_flag_test(kFlagVisited)) game_flag_set(kFlagVisited);
  ascr8_camera_set_by_318();
  if (game_flag_test(kFlagZonesOff)) cam_zones_set_active(&game_record().camera_controller, 0);
  // The variable outlives a visit. Without this reset, coming back into the zone the player left
  // from would skip the show calls and leave the groups as set-up made them.
  g_last_zone = kNoZone;
}
