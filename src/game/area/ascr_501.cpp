// Area 0x501: the warehouse row of the harbour.
#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Sets the area up in a single pass: ascr_501_main works only while the area's step is 0, hands
// the constant tables below to the shared setup helpers and does nothing on later calls. The
// triggers are registered in that same pass, and the row for the pickup is gated afterwards by
// ascr_501_accept_pickup.
constexpr AreaEntryPoint kEntries[] = {{5550, 250, 5650, 0x400}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x6c, 0, 0, 1, {}, 0, 5000, 250, 5000}, {0, 5, 0x6c, 0, 1, 1, {}, 0, 5200, 250, 5000},
    {0, 5, 0x6c, 0, 2, 1, {}, 0, 5400, 250, 5000}, {0, 5, 0x6c, 0, 3, 1, {}, 0, 5600, 250, 5000},
    {0, 5, 0x6c, 0, 4, 1, {}, 0, 5000, 250, 5400}, {0, 5, 0x6c, 0, 5, 1, {}, 0, 5200, 250, 5400},
    {0, 5, 0x6c, 0, 6, 1, {}, 0, 5400, 250, 5400}, {0, 5, 0x6c, 0, 7, 1, {}, 0, 5600, 250, 5400},
    {0, 5, 0xc1, 0, 0, 1, {}, 0, 4800, 250, 5800}, {0, 5, 0xc2, 0, 0, 1, {}, 0, 4900, 250, 5900},
    {0, 5, 0xc3, 0, 0, 1, {}, 0, 5000, 250, 6000}, {0, 5, 0xc4, 0, 0, 1, {}, 0, 5100, 250, 6100},
    {0, 5, 0xc5, 0, 0, 1, {}, 0, 5200, 250, 6200}, {0, 5, 0x14, 0, 0, 1, {}, 0, 5500, 250, 5800},
    {0, 5, 0xf3, 0, 0, 1, {}, 0, 5300, 250, 6300}, {-1},
};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x500, 1}, 0, 1, 0},
    {1, {0x509, 1}, 0, 2, 0},
    {3, {2327, 0, 404, 1}, 0, 3, kAccept501Pickup},
    {13, {0, 0}, 0, 4, 0},
    {13, {1, 0}, 0, 5, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage5Prefetch, kAscrStage5Prefetch}};
// One value-initialised record, the same empty entry that ends a filled controller list, so the
// install call gets a list with nothing in it.
constexpr ControllerDescriptor kNoControllers[1] = {};

}  // namespace

void ascr_501_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  sway_start(kAscrStage5Swell);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_register_triggers(kTriggers);
  ascr_install_controllers(kNoControllers);
}

// Accepts while flag 1420 is set and the count for item 404 is zero or less: a count of 0 gives 1,
// a count of 1 gives 0.
int32_t ascr_501_accept_pickup() { return game_flag_test(1420) && item_count(1, 404) <= 0; }
