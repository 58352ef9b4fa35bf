// Area 0x701: the hall of three gates. Gate A (flag 472) opens with item 407, gate B (473) with
// item 409, gate C (474) with item 412, each through its own 'T' event, whose trap controller
// cuts the camera three times and swings the gate's collision group open at frame 480. Four
// arcing light paths show by the layer switch, which follows the gates opened.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_701_hall.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/collision_group.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

using namespace gate_hall;

// Index 0, 1 and 2 stand for gates A, B and C in all four arrays. The started flag is set when the
// gate's event is accepted; the open flag decides the gate's row, sound and layer.
constexpr uint32_t kFlagOpen[3] = {472, 473, 474};
constexpr uint32_t kFlagStarted[3] = {1292, 1293, 1294};
constexpr uint32_t kFlagUsed[3] = {2579, 2580, 2581};
constexpr int32_t kItem[3] = {407, 409, 412};
constexpr uint32_t kFlagKey = 1492, kFlagKeySeen = 3082, kFlagDoorsHeld = 130;
constexpr int32_t kKeyItem = 397;
constexpr int32_t kEventFile = 861;
constexpr uint32_t kKeyEffects = 2;
constexpr uint16_t kKeyPreroll = 120;

constexpr AreaEntryPoint kEntries[] = {{1495, 218, 2385, 2210},
                                       {2383, 231, 1501, 3240},
                                       {616, 230, 1493, 1143},
                                       {1507, 231, 615, 120},
                                       {1500, 231, 1500, 0}};
// Condition indices of the gates' records and the message numbers are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x700, 0}, 0, 1, 0},
    {1, {0x702, 0}, 0, 2, kAccept701Exit702},
    {1, {0x705, 0}, 0, 3, kAccept701Exit705},
    {1, {0x70b, 0}, 0, 4, kAccept701Exit70b},
    {2, {1, 0}, 0, 5, kAccept701PlainA},
    {8, {0, uint16_t(kItem[0]), 0, uint16_t(kFlagUsed[0])}, 0, 5, kAccept701CheckA},
    {5, {0, 0}, 0, 5, kAccept701T701a},
    {2, {2, 0}, 0, 5, kAccept701RemindA},
    {2, {1, 0}, 0, 6, kAccept701PlainB},
    {8, {0, uint16_t(kItem[1]), 0, uint16_t(kFlagUsed[1])}, 0, 6, kAccept701CheckB},
    {5, {1, 0}, 0, 6, kAccept701T701b},
    {2, {2, 0}, 0, 6, kAccept701RemindB},
    {2, {1, 0}, 0, 7, kAccept701PlainC},
    {8, {0, uint16_t(kItem[2]), 0, uint16_t(kFlagUsed[2])}, 0, 7, kAccept701CheckC},
    {5, {2, 0}, 0, 7, kAccept701T701c},
    {2, {2, 0}, 0, 7, kAccept701RemindC},
    {2, {259, 0}, 0, 12, 0},
    {17, {0, 0}, 0, 13, 0},
    {2, {0, 0}, 0, 8, kAccept701MsgA},
    {2, {0, 0}, 0, 9, kAccept701MsgB},
    {2, {0, 0}, 0, 10, kAccept701MsgC},
    {2, {5, 0}, 0, 11, kAccept701Flag1492Set},
    {13, {0, 0}, 0, 14, 0},
    {13, {0, 0}, 0, 15, 0},
    {13, {0, 0}, 0, 16, 0},
    {13, {1, 0}, 0, 17, 0},
    {13, {1, 0}, 0, 18, 0},
    {13, {1, 0}, 0, 19, 0},
    {13, {2, 0}, 0, 20, 0},
    {13, {2, 0}, 0, 21, 0},
    {13, {2, 0}, 0, 22, 0},
    {13, {3, 0}, 0, 23, 0},
    {13, {3, 0}, 0, 24, 0},
    {-1},
};
static_assert(std::size(kTriggers) == 34);

constexpr AreaExitHookTable kCallbacks = {
    {kAscr701Prefetch0, kAscr701Prefetch1, kAscr701Prefetch2, kAscr701Prefetch3}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT701aTrap, "T701A_TRAP_CONTROL"},
    {kCtlT701bTrap, "T701B_TRAP_CONTROL"},
    {kCtlT701cTrap, "T701C_TRAP_CONTROL"},
    {kCtlT701xEffect, "T701X_EFFECT_CONTROL"},
    {},
};

// The three hall sounds, then per gate its shut and open sound (params 0x7011-0x7016).
constexpr AreaAmbientSound kHallSounds[] = {
    {0x1606080f, 7, true, {2400, 410, 1500}},
    {0x1706080f, 8, true, {600, 410, 1500}},
    {0x1806080f, 9, true, {1500, 410, 600}},
};
constexpr AreaAmbientSound kShut[3] = {
    {0x1006080f, 1, true, {2342.14f, 584.48f, 1500.1f}},
    {0x1106080f, 3, true, {857.75f, 584.48f, 1499.76f}},
    {0x1206080f, 5, true, {1500, 584.48f, 657.49f}},
};
// Each position equals the end point of the same gate's row in kPaths, for gate A 1651.36, 612.39,
// 1474.86; change the two together.
constexpr AreaAmbientSound kOpen[3] = {
    {0x1306080f, 2, true, {1651.36f, 612.39f, 1474.86f}},
    {0x1406080f, 4, true, {1366.06f, 606.47f, 1472.91f}},
    {0x1506080f, 6, true, {1500, 598.52f, 1333.46f}},
};

// The gate whose open flag moves each group: group 0 gate A, group 1 gate C, group 2 gate B.
constexpr uint32_t kGateOfGroup[3] = {0, 2, 1};

constexpr EffectId kPathId = 0xff0225;
constexpr uint32_t kPathCategory = 1;
// One light path, from start to end. Rows 0 to 2 belong to gates A, B and C; the fourth shares
// layer 1 with gate A's.
struct ArcPath {
  uint8_t layer;
  Vec4 start, end;
};
// The first pair is the room's; the others are ours.
constexpr ArcPath kPaths[] = {
    {1, {1892.54f, 809.69f, 1500.31f, 1}, {1651.36f, 612.39f, 1474.86f, 1}},
    {3, {1107.8f, 809.7f, 1500.1f, 1}, {1366.06f, 606.47f, 1472.91f, 1}},
    {7, {1499.8f, 809.7f, 1107.3f, 1}, {1500, 598.52f, 1333.46f, 1}},
    {1, {1498.1f, 469.6f, 1614.2f, 1}, {1498.1f, 316.1f, 1659.7f, 1}},
};

constexpr int32_t kSlot0Set0[] = {921, 922, 1209, 923, 1210, 406, 481, -1};
constexpr int32_t kSlot0Hard[] = {921, 872, 923, 1210, 406, 481, -1};
constexpr int32_t kSlot0Easy[] = {921, 1209, 923, 1210, 406, 481, -1};
constexpr int32_t kSlot1Set0[] = {862, 863, 798, 406, 481, -1};
constexpr int32_t kSlot1Set12[] = {862, 866, 406, 481, -1};
constexpr int32_t kSlot1Set3[] = {862, 406, 481, -1};
constexpr int32_t kSlot2Set1[] = {871, 798, 1210, 872, 406, 481, -1};
constexpr int32_t kSlot3Set3[] = {530, 531, 1226, 531, 531, 1226, 532, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }
bool held(int32_t item) { return item_count(1, item) > 0; }

// The three tests split a gate's state. Gate B with flag 2580 clear gives plain without item 409
// and check with it; once 2580 is set both give 0 and remind gives 1, whether or not the item is
// still held.
int32_t plain(uint32_t g) { return !flag(kFlagUsed[g]) && !held(kItem[g]); }
int32_t check(uint32_t g) { return !flag(kFlagUsed[g]) && held(kItem[g]); }
int32_t remind(uint32_t g) { return flag(kFlagUsed[g]); }
// Not a pure test: accepting sets the started flag, which the exit and message tests read. Gate C
// with 2581 set and 474 clear sets 1294 and returns 1, and does so on each call until 474 is set.
// In that state remind accepts too.
int32_t start(uint32_t g) {
  if (flag(kFlagOpen[g]) || !flag(kFlagUsed[g])) return 0;
  game_flag_set(kFlagStarted[g]);
  return 1;
}

// The open flag is read afresh on each pass, so the per-frame call keeps whichever sound the flag
// names at that moment, whatever frame gate_event swaps the two on.
void sounds(bool first) {
  for (uint32_t g = 0; g < 3; ++g) {
    const AreaAmbientSound& s = flag(kFlagOpen[g]) ? kOpen[g] : kShut[g];
    if (first)
      ascr_ambient_start(&s, 1);
    else
      ascr_ambient_keep(&s, 1);
  }
}

void paths_create() {
  for (const ArcPath& path : kPaths) {
    EffectInstance* e = effect_create(kPathId, kPathCategory);
    // A failed creation leaves out that one path; the others are still tried.
    if (!e) continue;
    e->update = effect_routine_id(ascr_071_path_update);
    e->parameters[0] = path.layer;
    e->position = path.start;
    // prev_position holds the path's far end here, not an earlier position.
    e->prev_position = path.end;
  }
}

// Called on each pass after the set-up, but acts once. The pass that first finds item 397 sets
// 1492, finds 3082 clear and goes straight on to the effects; on the next pass 3082 ends it early.
// Flag 1492 stays set here even if the item is lost.
void key_watch() {
  if (!flag(kFlagKey) && held(kKeyItem)) game_flag_set(kFlagKey);
  if (!flag(kFlagKey) || flag(kFlagKeySeen)) return;
  game_flag_set(kFlagKeySeen);
  game_flag_set(kFlagDoorsHeld);
  ascr_described_effects_spawn(kKeyEffects);
  effect_set_preroll_steps(kKeyPreroll);
}

}  // namespace

// Set 0 has a list of its own; sets 1 to 3 share one, the hard list when difficulty is above 1.
void ascr_701_prefetch_0() {
  const int32_t* hard_or_easy = game_record().difficulty > 1 ? kSlot0Hard : kSlot0Easy;
  ascr_prefetch_by_set({kSlot0Set0, hard_or_easy, hard_or_easy, hard_or_easy});
}
void ascr_701_prefetch_1() {
  ascr_prefetch_by_set({kSlot1Set0, kSlot1Set12, kSlot1Set12, kSlot1Set3});
}
void ascr_701_prefetch_2() { ascr_prefetch_by_set({nullptr, kSlot2Set1, nullptr, nullptr}); }
void ascr_701_prefetch_3() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot3Set3}); }

// Tests the gates from C down, so the highest one open decides, not how many are. With 472 and 474
// set but 473 clear, the result is the value for 3.
uint8_t ascr_701_layer_switch() {
  if (flag(kFlagOpen[2])) return ascr_071_switch_value(3);
  if (flag(kFlagOpen[1])) return ascr_071_switch_value(2);
  if (flag(kFlagOpen[0])) return ascr_071_switch_value(1);
  return ascr_071_switch_value(0);
}

void ascr_701_main() {
  // Step 0 falls through to the set-up; any other step does the per-frame work and returns, so the
  // spawning below is not repeated.
  if (g_AreaState.step != 0) {
    key_watch();
    ascr_071_switch_update();
    ascr_ambient_keep(kHallSounds, std::size(kHallSounds));
    sounds(false);
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  paths_create();
  effect_set_layer_switch(ascr_701_layer_switch());
  effect_spawn_list(kPlaced);
  // Rows go by group, not by gate. Group 1 belongs to gate C: with 474 set it takes row 4,
  // otherwise row 1. A gate opened on an earlier visit is so put in place without its event.
  for (uint32_t group = 0; group < 3; ++group)
    collision_group_move(&kGroupRows[flag(kFlagOpen[kGateOfGroup[group]]) ? group + 3 : group]);
  ascr_ambient_start(kHallSounds, std::size(kHallSounds));
  sounds(true);
}

// Adds a bit to mask_b for each gate still shut. With only gate B open, bits 0 and 2 are added,
// 0x5; bits already in the mask stay.
void ascr_701_event_setup() {
  for (uint32_t g = 0; g < 3; ++g)
    if (!flag(kFlagOpen[g])) progress().mask_b |= uint8_t(1u << g);
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_701_accept_plain_a() { return plain(0); }
int32_t ascr_701_accept_check_a() { return check(0); }
int32_t ascr_701_accept_remind_a() { return remind(0); }
int32_t ascr_701_accept_t701a() { return start(0); }
int32_t ascr_701_accept_plain_b() { return plain(1); }
int32_t ascr_701_accept_check_b() { return check(1); }
int32_t ascr_701_accept_remind_b() { return remind(1); }
int32_t ascr_701_accept_t701b() { return start(1); }
int32_t ascr_701_accept_plain_c() { return plain(2); }
int32_t ascr_701_accept_check_c() { return check(2); }
int32_t ascr_701_accept_remind_c() { return remind(2); }
int32_t ascr_701_accept_t701c() { return start(2); }
int32_t ascr_701_accept_exit702() { return flag(kFlagStarted[0]); }
// Gate B's exit is refused again once flag 1492 is set; the test for that flag's message accepts
// from then on.
int32_t ascr_701_accept_exit705() { return flag(kFlagStarted[1]) && !flag(kFlagKey); }
int32_t ascr_701_accept_exit70b() { return flag(kFlagStarted[2]); }
int32_t ascr_701_accept_msg_a() { return !flag(kFlagStarted[0]); }
int32_t ascr_701_accept_msg_b() { return !flag(kFlagStarted[1]); }
int32_t ascr_701_accept_msg_c() { return !flag(kFlagStarted[2]); }
int32_t ascr_701_accept_flag1492_set() { return flag(kFlagKey); }

// ---- The gates' events.

namespace {

constexpr float kFocal = 430.3f;
constexpr uint16_t kOpenFrame = 480;

// What differs between the three events. The row must agree with kGateOfGroup: row minus 3 is the
// group, and that group's entry must be this gate. Gate B has row 5, so group 2, whose entry is 1.
struct GateEvent {
  AreaFrameCut cuts[3];
  uint32_t row;  // the open row of the gate's group
  uint32_t gate;
};
constexpr GateEvent kGateEvents[3] = {
    {{{1, {{1607.48f, 436.79f, 1498.51f}, 22, 3046, 0, kFocal}},
      {121, {{1638.51f, 427.87f, 1838.12f}, 347, 3874, 0, kFocal}},
      {301, {{1845.09f, 481.87f, 1857.22f}, 3976, 3471, 0, kFocal}}},
     3,
     0},
    // Gate B's open flag moves group 2 and gate C's group 1 (the set-up's pairing).
    {{{1, {{1365.68f, 478.92f, 1502.69f}, 4045, 1012, 0, kFocal}},
      {121, {{1379.13f, 485.22f, 1891.35f}, 252, 218, 0, kFocal}},
      {301, {{1107.34f, 496.52f, 1893.12f}, 3956, 539, 0, kFocal}}},
     5,
     1},
    {{{1, {{1499.24f, 467.29f, 1376.09f}, 4074, 4092, 0, kFocal}},
      {121, {{1204.9f, 437.32f, 1381.28f}, 332, 3348, 0, kFocal}},
      {301, {{1056.66f, 529.19f, 1080.43f}, 3937, 3567, 0, kFocal}}},
     4,
     2},
};

void gate_event(ControllerState* state, const GateEvent& g) {
  ascr_camera_on_frames(state, g.cuts);
  // The exact match makes the swap happen on one frame only, 179 frames into the third cut. A
  // frame count that skipped 480 would leave the gate's group unmoved.
  if (progress().event_frame != kOpenFrame) return;
  collision_group_move(&kGroupRows[g.row]);
  se_stop(kShut[g.gate].id, ascr_ambient_param(kShut[g.gate]));
  ascr_ambient_start(&kOpen[g.gate], 1);
}

// Per event letter: descriptions d0-d9 of its block, then its extra one.
constexpr uint32_t kBlock = 11, kFirstBlock = 2;
// Each step is a frame and a mask over the block's eleven descriptions. 0x403 stands for d0, d1
// and the extra one in bit 10; 0x180 for d7 and d8, three frames before d5 and d6 in 0x60.
// Together the masks cover 0x7ff with no bit twice.
constexpr AreaDescStep kDescSteps[] = {{340, 0x403}, {345, 0x4},  {363, 0x18},
                                       {385, 0x180}, {388, 0x60}, {400, 0x200}};

}  // namespace

void T701A_TRAP_CONTROL(ControllerState* state) { gate_event(state, kGateEvents[0]); }
void T701B_TRAP_CONTROL(ControllerState* state) { gate_event(state, kGateEvents[1]); }
void T701C_TRAP_CONTROL(ControllerState* state) { gate_event(state, kGateEvents[2]); }

void T701X_EFFECT_CONTROL(ControllerState* state) {
  // One controller serves all three events and finds its block by the letter: 0, 1 and 2 start at
  // descriptions 2, 13 and 24, so the last block ends at 34. A higher letter has no block and is
  // turned away.
  const uint32_t letter = progress().event_letter;
  if (letter > 2) return;
  ascr_area_desc_steps(state, kFirstBlock + letter * kBlock, kDescSteps, std::size(kDescSteps));
}
