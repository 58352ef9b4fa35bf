// Area 0x807: a room of stage 8 with set-up only; its exit to area 0x809 opens with flag 2588.
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/flow/item_inventory.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagOpen = 2588;
constexpr int32_t kKeyItem = 417;
constexpr AreaEntryPoint kEntries[] = {
    {1720, 210, 640, 0}, {800, 210, 1300, 1024}, {1200, 210, 1820, 2048}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 182, 0, 0, 1, {}, 0, 1200, 210, 1200},
    {0, 5, 238, 0, 0, 1, {}, 0, 1000, 210, 900},
    {0, 5, 238, 0, 1, 1, {}, 0, 1400, 210, 900},
    {0, 5, 20, 0, 0, 1, {}, 0, 1600, 210, 1500},
    {-1},
};
// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x808, 0}, 0, 1, 0},
    {1, {0x806, 1}, 0, 2, 0},
    {1, {0x809, 0}, 0, 3, kAccept8Flag2588Set},
    {2, {0, 0}, 0, 3, kAccept807Message},
    {2, {1, 0}, 0, 3, kAccept807Message},
    {8, {0, uint16_t(kKeyItem), 0, 0}, 0, 3, kAccept807ItemCheck},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {13, {1, 0}, 0, 6, 0},
    {13, {2, 0}, 0, 7, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr807Prefetch0, kAscr807Prefetch1, kAscr807Prefetch2}};
constexpr int32_t kNext0Set1[] = {705, 528, 406, 481, -1};
constexpr int32_t kNext0[] = {705, 406, 481, -1};
constexpr int32_t kNext1Set1[] = {411, 412, 413, 641, 406, 481, -1};
constexpr int32_t kNext1[] = {411, 708, 403, 1226, 708, 403, 1226,
                              172, 708, 412, 413,  406, 481, -1};
// Slot 2 has this one list, so ascr_807_prefetch_2 hands it straight to the loader.
constexpr int32_t kNext2[] = {543, 760, 541, 727, 406, 481, -1};

}  // namespace

void ascr_807_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_807_prefetch_1() { ascr8_next_area_by_set(kNext1Set1, kNext1); }
void ascr_807_prefetch_2() { loader_next_area_read(kNext2); }

// Accepted while 2588 is clear, the opposite of what the exit row to 0x809 needs at the same
// condition index, so the message and the exit exclude each other. Two message rows share it.
int32_t ascr_807_accept_message() { return ascr_message_sound_if(!game_flag_test(kFlagOpen)); }
// Asks for three things at once: the exit still shut, character 0 and at least one of item 417. It
// just reads them; 2588 is not set by this check.
int32_t ascr_807_accept_item_check() {
  return !game_flag_test(kFlagOpen) && game_player().kind == 0 && item_count(0, kKeyItem) > 0;
}

// Work is done in step 0 alone; there is no ambient sound or zone to keep up on later calls.
void ascr_807_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  // Area 0x802 also makes this call near the end of its set-up, after the player has been placed.
  ascr8_camera_set_by_318();
}
