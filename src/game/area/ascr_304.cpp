// Area 0x304: a room of stage 3 with a swaying stage, a looping sound and an item pick-up.
#include <iterator>

#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3b.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// The pick-up needs kFlagItemShown set, while kFlagItemEvent closes the preparation of its event.
constexpr uint32_t kFlagItemEvent = 281, kFlagItemShown = 2435;
constexpr int32_t kHolder = 1, kItem = 114;
constexpr int32_t kEventFile = 350;
constexpr uint16_t kSwayBase = 0xb00;

// The order counts: the exit trigger of 0x303 leads here with 0 and that of 0x305 with 1.
constexpr AreaEntryPoint kEntries[] = {{2000, 2020, 6899, 0x400}, {2625, 2300, 4600, 0}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {0x983, 0xc01, 0xffff, 0x1e}, 0x456, 2600, 2127, 6490},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0xbf0, 2654, 2098, 6954},
    {-1},
};
// The record's contents belong to the hook-point object; they are not known here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x303, 1}, 0, 1, 0},
    {1, {0x305, 0}, 0, 2, 0},
    {3, {0x90b, 0, uint16_t(kItem), 1}, 0, 0, kAccept304Item},
    {13, {0, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, 0},
    {-1},
};

constexpr TriggerView kView = {{2943.58f, 3027.3f, 6307.2f}, 0xd07, 0x20c, 0, {}, 430.3f};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, true, {2600, 2500, 4600}}};

constexpr int32_t kPrefetch0[] = {761, 762, 798, 799, 756, -1};
constexpr int32_t kPrefetch1[] = {352, 799, 798, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr304Prefetch0, kAscr304Prefetch1}};

}  // namespace

void ascr_304_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_304_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Step 0 builds the room and starts the looping sound; calls with any other step just keep that
// sound going. Both take the same kSounds list and its length, so an added sound is started and
// kept without further changes.
void ascr_304_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoint, 1);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  sway_start_preset2(kSwayBase);
  ascr_ambient_start(kSounds, std::size(kSounds));
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
}

// While the item event is open, its mask bit is set and its resource requested. The event file and
// the triggers are wanted either way, since the exits must work after the event too.
void ascr_304_triggers() {
  if (!game_flag_test(kFlagItemEvent)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// The count test refuses the item while the holder has one, even though the flag that shows it
// stays set.
int32_t ascr_304_accept_item() {
  return game_flag_test(kFlagItemShown) && item_count(kHolder, kItem) <= 0;
}
