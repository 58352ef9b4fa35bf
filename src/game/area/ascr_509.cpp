// Area 0x509: the rope walk behind the warehouses. Its gate to the arena's hall (0x50A) opens
// with the gate key (item 393) held by character 1.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"

namespace {

// Builds the rope walk once on step 0 and registers rows whose three conditions all concern the
// gate to 0x50A. Those rows share the number 3 and read flag 2566: while it is clear the message
// and the key check apply, and once it is set the exit can. The key check also records the key's
// use in flag 1284, which the exit needs as well.
constexpr uint32_t kFlagGateUnlocked = 2566, kFlagKeyUsed = 1284;
constexpr int32_t kGateKey = 393;

constexpr AreaEntryPoint kEntries[] = {
    {6300, 249, 4750, 0x400}, {5600, 249, 4200, 0xc00}, {6000, 249, 5400, 0x800}};  // 2 and 3 ours

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 6200, 249, 4600},
    {0, 5, 0x14, 0, 1, 1, {}, 0, 5800, 249, 4300},
    {0, 5, 0x9e, 0, 0, 1, {}, 0, 5900, 249, 4800},
    {0, 5, 0x9e, 0, 1, 1, {}, 0, 6000, 249, 4800},
    {0, 5, 0x9e, 0, 2, 1, {}, 0, 6100, 249, 4800},
    {0, 5, 0x9e, 0, 3, 1, {}, 0, 6200, 249, 4800},
    {0, 5, 0x9a, 0, 0, 1, {}, 0, 5900, 249, 5100},
    {0, 5, 0x9a, 0, 1, 1, {}, 0, 6100, 249, 5100},
    {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x502, 1}, 0, 1, 0},
    {1, {0x501, 1}, 0, 2, 0},
    {1, {0x50a, 0}, 0, 3, kAccept509Exit50a},
    {2, {0, 0}, 0, 3, kAccept509Msg0},
    {8, {0, uint16_t(kGateKey), 1, uint16_t(kFlagGateUnlocked)}, 0, 3, kAccept509ItemCheck},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 8);

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_509_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_509_accept_exit50a() { return flag(kFlagGateUnlocked) && flag(kFlagKeyUsed); }
int32_t ascr_509_accept_msg0() { return ascr_message_sound_if(!flag(kFlagGateUnlocked)); }
// Accepting has a side effect, so the refusals come first. With the gate locked and one key 393
// held, flag 1284 is set and 1 returned; with none held, or the gate already unlocked, nothing
// changes. Flag 2566 is not set here but named in the trigger row.
int32_t ascr_509_accept_item_check() {
  if (flag(kFlagGateUnlocked) || item_count(1, kGateKey) <= 0) return 0;
  game_flag_set(kFlagKeyUsed);
  return 1;
}
