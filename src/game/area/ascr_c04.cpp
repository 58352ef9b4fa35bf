// Area 0xC04: the two-level hall. Its first visit holds the way back shut (flag 130) until the
// hall's enemies are beaten and their effects have died down; the camera zone picks which of
// the hall's two part groups is drawn.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

// Holds the exits shut on the first visit and draws the part group that suits the camera zone.
// Set-up raises the hold flag, and later steps clear it once no enemy is left and the effect
// accumulator is 0. Those steps also add the zone routine to the callback list; it remembers the
// last zone so that groups change just when the zone does.
constexpr uint32_t kFlagFirstVisit = 1491, kFlagHeld = 130;
// Must differ from any zone the camera can report, or the first group change would be missed.
constexpr uint8_t kNoZone = 0xff;

constexpr AreaEntryPoint kEntries[] = {{3230, 1891, 4242, 0}, {1890, 2494, 2990, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 0, {200, 350, 0}, 0xc00, 1980, 2530, 3000},
    {0, 5, 0x45, 0, 1, 0, {200, 350, 1}, 0, 3250, 1900, 4120},
    {0, 5, 0x15, 0, 0, 1, {1803, 3072, 364, 1, 0, 19}, 0x8a4, 3994, 1754, 4592},
    {0, 5, 0x5f, 0, 0, 1, {2061, 3073, 354, 1}, 0, 1508, 2368, 2380},
    {0, 6, 0x85, 0, 0, 1, {2210, 0, 148, 1, 3886, 3976}, 0x914, 3190, 1770, 4770},
    {-1},
};
constexpr uint8_t kHookPoint[kHookPointBytes] = {};
// Both exits need flag 130 clear, which is what keeps them shut during the fight.
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc01, 2}, 0, 1, kAcceptCFlag130Clear},
    {1, {0xc01, 3}, 0, 2, kAcceptCFlag130Clear},
    {13, {0, 0}, 0, 5, 0},
    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 3, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrC04Prefetch0, kAscrC04Prefetch1}};
// The next area's files (ours), ended by -1.
constexpr int32_t kUpper[] = {253, 406, 481, -1};
// Used for the exit to door 3 of 0xC01; it has file 367 on top of the other list.
constexpr int32_t kLower[] = {253, 367, 406, 481, -1};

uint8_t g_last_zone = kNoZone;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_c04_prefetch_0() { loader_next_area_read(kUpper); }
void ascr_c04_prefetch_1() { loader_next_area_read(kLower); }

uint8_t ascr_c04_last_zone() { return g_last_zone; }

void ascr_c04_zone_groups() {
  // Leaves the groups and the remembered zone alone during an event, so a zone change made
  // meanwhile is caught on the first call after it.
  if (state_word_a() & kSAEventRuns) return;
  const uint8_t zone = cam_current_zone(&game_record().camera_controller);
  if (zone == g_last_zone) return;
  // In a zone other than 1 or 2 both groups are hidden.
  ascr_stage_group_show(1, zone == 1);
  ascr_stage_group_show(2, zone == 2);
  g_last_zone = zone;
}

void ascr_c04_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_c04_zone_groups));
    // Both counts must be zero: with the last enemy beaten but its effects still running, the
    // exits stay shut.
    if (flag(kFlagHeld) && enemy_set_count_left() == 0 && g_EffectManager.work.accumulator == 0)
      game_flag_clear(kFlagHeld);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  area_spawn_kind30(kHookPoint, 1);
  ascr_register_triggers(kTriggers);
  // Flag 1491 is set on entry, not on victory, so a later set-up never raises the hold again.
  if (!flag(kFlagFirstVisit)) {
    game_flag_set(kFlagFirstVisit);
    game_flag_set(kFlagHeld);
  }
  // Forgetting the zone makes the next zone call set both groups, even if the camera is in the
  // same zone as on the last visit.
  g_last_zone = kNoZone;
}
