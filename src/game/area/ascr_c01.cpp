// Area 0xC01: the lift that sinks, the hub of the stage's lower rooms. Its hinged floor leaves
// fold flat in event T0 before it carries the player down.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Sets the lift room up once, with the floor leaves folded, and leaves the ride to the lift
// routine shared with 0xC00. The event set-up asks for the event file and registers the triggers,
// some of which depend on the door the player came in by. Exit hooks start reading the next area's
// files, chosen by destination and in one case by the enemy set number.
constexpr uint32_t kFlagAsked = 3072;
constexpr int32_t kEventFile = 253;
constexpr float kDrawRange = 1200.0f;

// The door number picks the row: 0xC00 leads to row 0, and 0xC04 to rows 2 and 3. The accept
// functions below test the same number, so reordering rows changes which triggers apply.
constexpr AreaEntryPoint kEntries[] = {{1500, 1116, 850, 0},
                                       {2100, 1409, 1360, 0},
                                       {1500, 1010, 2200, 0x800},
                                       {450, 1409, 1500, 0x400}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0xa00, 1650, 1409, 1720},
    {0, 5, 0x14, 0, 0, 1, {1611, 3074, 189, 1}, 0x400, 1380, 1010, 1910},
    {0, 5, 0x14, 0, 1, 1, {1620, 3075, 357, 1}, 0xc00, 924, 1154, 2080},
    {-1},
};
// Condition indices of the exit to 0xC00 and of the event are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc04, 0}, 0, 2, 0},
    {1, {0xc04, 1}, 0, 3, 0},
    {1, {0xc02, 0}, 0, 4, 0},
    {1, {0xc00, 1}, 0, 11, kAccept8Flag3073Set},
    {5, {0, 0}, 0, 12, kAccept8Flag3072Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 1, 0},
    {2, {1, 0}, 0, 5, 0},
    {2, {1, 0}, 0, 6, 0},
    {13, {1, 0}, 0, 7, kAcceptC01Entry0},
    {13, {2, 0}, 0, 7, kAcceptC01Entry2},
    {13, {0, 0}, 0, 8, kAcceptC01Entry3},
    {13, {3, 0}, 0, 9, kAcceptC01Entry3},
    {13, {2, 0}, 0, 10, kAcceptC01Entry2},
    {-1},
};
// Hook order differs from the order of the exit triggers: hook 0 reads for 0xC00, hook 1 for
// 0xC02, hooks 2 and 3 for 0xC04.
constexpr AreaExitHookTable kCallbacks = {
    {kAscrC01Prefetch0, kAscrC01Prefetch1, kAscrC01Prefetch2, kAscrC01Prefetch3}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTc01aElevator, "TC01A_ELEVATOR_CONTROL"},
    {},
};
// The next areas' files (ours), ended by -1.
constexpr int32_t kTo00[] = {237, 406, 481, -1};
constexpr int32_t kTo02[] = {959, 406, 481, -1};
constexpr int32_t kTo04[] = {961, 406, 481, -1};
// Same as the list above with file 931 added, used by hook 3 alone when emset is 1.
constexpr int32_t kTo04Set1[] = {961, 931, 406, 481, -1};

}  // namespace

void ascr_c01_prefetch_0() { loader_next_area_read(kTo00); }
void ascr_c01_prefetch_1() { loader_next_area_read(kTo02); }
void ascr_c01_prefetch_2() { loader_next_area_read(kTo04); }
void ascr_c01_prefetch_3() { loader_next_area_read(g_AreaState.emset == 1 ? kTo04Set1 : kTo04); }

void ascr_c01_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  effect_set_draw_range(kDrawRange);
  // The leaves must start folded, because the event is what lays them flat.
  ascr_c01_hinge_matrices(kAscrLiftFolded, 0);
}

void ascr_c01_event_setup() {
  // No seen flag guards this, so the event is made ready on every visit.
  progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// These three split the type 13 triggers by entry door. Door 1 matches none of them, so all five
// are refused after entering there.
int32_t ascr_c01_accept_entry0() { return g_AreaState.door == 0; }
int32_t ascr_c01_accept_entry2() { return g_AreaState.door == 2; }
int32_t ascr_c01_accept_entry3() { return g_AreaState.door == 3; }

// Here the fourth argument is false; 0xC00, whose lift rises, passes true.
void TC01A_ELEVATOR_CONTROL(ControllerState* state) {
  ascr_lift_control(state, ascr_c01_lift(), 1, false, 2);
}
