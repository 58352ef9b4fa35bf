// Area 0x307: a room of stage 3 with the event E307A, whose stage-model groups follow the
// camera zone; messages for player character 1.
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3_rooms.h"
#include "game/area/ascr_stage3b.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// The way through the room follows two of these: the item check needs kFlagAsked unset, the event
// needs it set, and the exit to 0x308 needs kFlagEvent.
constexpr uint32_t kFlagEvent = 340, kFlagAsked = 2589, kFlagMsgA = 710, kFlagMsgB = 736;
constexpr int32_t kHolder = 1, kItem = 415;
constexpr int32_t kEventFile = 385;
constexpr uint32_t kItemSound = 0x6080f;

constexpr AreaEntryPoint kEntries[] = {{2936, 87, 1086, 0xc78}, {463, 84, 940, 0x400}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x50, 0, 0, 1, {}, 0, 2004.74f, 105.5f, 928.41f},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0xe0b, 964, 88, 744},
    {0, 5, 0x32, 0, 0, 1, {0x2c6, 0, 0, 1, 0x17f}, 0x800, 2193, 663, 1300},
    {0, 5, 0x32, 0, 0, 1, {0x2e0}, 0xb84, 1637, 95, 655},
    {0, 5, 0x14, 0, 0, 1, {0x608, 0xc02, 0x162, 1}, 0x800, 2202, 663, 1375},
    {0, 6, 0x6a, 0, 0, 1, {0x886, 0, 0x7d, 1, 0x3e8}, 0x5b2, 1800, 664, 860},
    {-1},
};
// The record's contents belong to the hook-point object; they are not known here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

// Several records share a place and differ in their accept function or message. The records for
// {5, 1} test flags 710 and 736 separately, so both can be open at the same time.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x306, 1}, 0, 1, 0},
    {1, {0x308, 0}, 0, 2, kAccept307To308},
    {0, {0, 0}, 0, 0, kAccept307A},
    {2, {4, 1}, 0, 4, kAccept307Sound},
    {2, {2, 1}, 0, 5, kAccept307Sound},
    {8, {0, uint16_t(kItem), 1, 0xa1d}, 0, 4, kAccept307Check},
    {2, {1, 1}, 0, 6, 0},
    {2, {5, 1}, 0, 9, kAccept307Flag710Clear},
    {2, {5, 1}, 0, 10, kAccept307Flag736Clear},
    {13, {0, 0}, 0, 7, 0},
    {13, {0, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 12, 0},
    {-1},
};

constexpr int32_t kPrefetch0[] = {383, 1209, 799, 757, 387, -1};
constexpr int32_t kPrefetch1[] = {386, 387, 799, 756, 1229, 996, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr307Prefetch0, kAscr307Prefetch1}};

// Holds the last zone between callbacks. It is the room's own watch, apart from the one of the
// same name in 0x306.
AscrZoneWatch g_watch;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_307_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_307_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Zones 1-3 each hide the group of their number; any other zone shows all three.
void ascr_307_zone_groups() {
  uint8_t zone;
  if (!ascr_zone_watch_changed(g_watch, &zone)) return;
  // The loop starts at 1, so zone 0 matches no group. In zone 2, groups 1 and 3 are shown and
  // group 2 is hidden.
  for (uint32_t g = 1; g <= 3; ++g) ascr_stage_group_show(g, zone != g);
}

// The set-up runs at step 0 and clears the watch before the zone callback goes on the list; the
// callback is added on every call, whatever the step.
void ascr_307_main() {
  if (g_AreaState.step == 0) {
    ascr_setup_begin();
    ascr_place_player(kEntries);
    ascr_set_exit_hooks(kCallbacks);
    area_spawn_objects(kObjects);
    area_spawn_kind30(kHookPoint, 1);
    ascr_stage3_room_stage_data(0);
    g_watch = AscrZoneWatch{};
  }
  callback_list_add(&game_record().callbacks, callback_code(ascr_307_zone_groups));
}

// Event A's bit and its two resources are asked for while it is still open. The event file and the
// trigger list do not depend on the flag, as the exits and messages are used after the event as
// well.
void ascr_307_triggers() {
  if (!flag(kFlagEvent)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 13, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Keeps the way to 0x308 shut until the event's flag is set.
int32_t ascr_307_accept_to_308() { return flag(kFlagEvent); }
// Needs the flag that ascr_307_accept_check tests for being unset, so the check and the event
// cannot both be accepted at once.
int32_t ascr_307_accept_a() { return !flag(kFlagEvent) && flag(kFlagAsked); }
// Two message triggers use this, and accepting has a side effect: the sound is requested each time
// the answer is 1. After the event the answer is 0 and no sound is heard.
int32_t ascr_307_accept_sound() {
  if (flag(kFlagEvent)) return 0;
  se_request(kItemSound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
// Offered while the holder has the item and the question is still open; without the item the
// trigger stays silent.
int32_t ascr_307_accept_check() { return !flag(kFlagAsked) && item_count(kHolder, kItem) > 0; }
int32_t ascr_307_accept_flag710_clear() { return !flag(kFlagMsgA); }
int32_t ascr_307_accept_flag736_clear() { return !flag(kFlagMsgB); }
