// Area 0x301, stage 3's second room: the events E301A, E301B and E301C. E301B's controllers
// move the player's arm part and run its weapon motion events; E301C's switch stage model 1's
// part groups and take an enemy's weapon away when the event is cut short. The two effect
// controllers live in ascr_301_controllers.cpp.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_300_pending.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage3a.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/weapon_part.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{1430, 200, 2470, 0x800}, {3625, 200, 1480, 0xc00}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 0, {0x15e, 0x1f4}, 0, 1430, 200, 1300},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0x1a9, 1278, 193, 2573},
    {-1},
};

// 156 is the event file that ascr_300_triggers requests, so this list readies the way back to area
// 0x300.
constexpr int32_t kPrefetch0[] = {155, 364, 156, 1209, 799, 756, -1};
constexpr int32_t kPrefetch1[] = {755, 1209, 798, 756, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr301Prefetch0, kAscr301Prefetch1}};

// In the type 3 records the third value is the item number that the matching accept function looks
// up in the inventory: 316, 257, 112 and 113. Change both together.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x300, 1}, 0, 1, kAccept301Exit},
    {1, {0x30a, 0}, 0, 2, kAccept301Exit},
    {0, {0, 0}, 0, 3, kAccept301A},
    {0, {1, 0}, 0, 0, kAccept301B},
    {0, {2, 0}, 0, 0, kAccept301C},
    {3, {0x91b, 0, 316, 1}, 0, 0, kAccept301Item316},
    {3, {0x91c, 0, 257, 1}, 0, 0, kAccept301Item257},
    {3, {0x953, 0, 112, 1}, 0, 0, kAccept301Item112},
    {3, {0x90c, 0, 113, 1}, 0, 0, kAccept301Item113},
    {2, {0, 1}, 0, 4, kAccept301Msg0},
    {2, {1, 1}, 0, 7, kAccept301Msg1},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE301bBren, "E301B_BREN_CONTROL"},        {kCtlE301bEffect, "E301B_EFFECT_CONTROL"},
    {kCtlE301cEffect, "E301C_EFFECT_CONTROL"},    {kCtlE301cScrUnit, "E301C_SCR_UNIT_CONTROL"},
    {kCtlE301cEm06Wep, "E301C_EM06_WEP_CONTROL"}, {},
};

constexpr uint32_t kFlagFirst = 271, kFlagB = 278, kFlagC = 274, kFlagCReady = 3072;
constexpr int32_t kEventFile = 405;
constexpr int32_t kCompanion = 1;
constexpr int32_t kLoadedGame = 1, kLoadedGift = 261;
constexpr uint32_t kPartMark = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }
// A count of zero or below means the item is missing, so a negative answer from item_count also
// lets the pickup appear.
bool lacks(int32_t item) { return item_count(kCompanion, item) <= 0; }

}  // namespace

void ascr_301_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_301_prefetch_1() { loader_next_area_read(kPrefetch1); }

// The exits are open before flag 271 is set and again once 274 is set, and closed in between.
// ascr_301_accept_msg0 is the exact opposite, so its message is accepted just while the exits are
// not.
int32_t ascr_301_accept_exit() { return !flag(kFlagFirst) || flag(kFlagC); }
int32_t ascr_301_accept_a() { return !flag(kFlagFirst); }
int32_t ascr_301_accept_b() { return !flag(kFlagB) && flag(kFlagFirst); }
// More than a test: accepting the event also marks a stage part, and a refusal leaves that part
// alone.
int32_t ascr_301_accept_c() {
  if (flag(kFlagC) || !flag(kFlagCReady)) return 0;
  ascr_stage_part_flag(1, 0, kPartMark);
  return 1;
}
int32_t ascr_301_accept_item316() { return flag(kFlagB) && lacks(316); }
// This test changes the inventory. With start_kind 1, each call that returns 1 also adds one of
// item 261; once item 257 is held, lacks(257) fails and no more are given.
int32_t ascr_301_accept_item257() {
  if (!flag(kFlagB) || !lacks(257)) return 0;
  if (g_Settings.start_kind == kLoadedGame) item_add(kCompanion, kLoadedGift, 1);
  return 1;
}
int32_t ascr_301_accept_item112() { return flag(kFlagB) && lacks(112); }
int32_t ascr_301_accept_item113() { return flag(kFlagC) && lacks(113); }
int32_t ascr_301_accept_msg0() { return flag(kFlagFirst) && !flag(kFlagC); }
int32_t ascr_301_accept_msg1() { return flag(kFlagB) && !flag(kFlagC); }

// Bits 0, 1 and 2 of mask_a stand for E301A, E301B and E301C, and each is set while its event's
// flag is clear. With all three clear the function adds 0x7; with only 271 set it adds 0x6. Bits
// are only ever added here, never cleared.
void ascr_301_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagFirst)) p.mask_a |= 0x1;
  if (!flag(kFlagB)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 5, nullptr);
    // Class 2 kind 6 is the actor that E301B_BREN_CONTROL looks up when the event is over.
    res_request_by_kind(2, 6, nullptr);
  }
  if (!flag(kFlagC)) {
    p.mask_a |= 0x4;
    res_request_by_kind(1, 5, nullptr);
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(3, 12, nullptr);
    res_request_by_kind(2, 6, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_301_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  // Group 2 is the one that E301C shows from frame 8705 to 9080 in place of group 1, so it has to
  // start hidden. An empty model slot is skipped.
  if (StageModel* m = scr_slot_model(1)) model_hide_group(&m->base, 2);
}

// ---- E301B: the arm part and the weapon motion events.

namespace {

constexpr uint8_t kPlayerClass = 0, kPlayerKind = 1;
constexpr uint32_t kArmPart = 19;
constexpr uint32_t kArmFlag = 0x200;
constexpr uint8_t kBrutClass = 2, kBrutKind = 6;
constexpr uint32_t kBrutMotion = 24, kRootMotion = 0x40;

constexpr WeaponMotionEvent kWeaponEvents[] = {
    {1, 2600, 210.0f, 6, 0}, {3, 2602, 0.6f, 6, 0}, {4, 2613, 0.0f, 1, 0},
    {2, 2640, 0.0f, 20, 0},  {0, 0, 0.0f, 0, 0},
};

// The arm part back on the hip and the player's own arm again.
void arm_back(GameObject* player, GameObject* part) {
  // The bit goes off before pl_model_groups_set, so the model groups are set for a player without
  // the arm flag. A missing part skips only the last step; flag, groups and power are still
  // restored.
  pl_block_of(player)->weapon_flags &= ~kArmFlag;
  pl_model_groups_set(player);
  pl_weapon_power_set(player, 1);
  if (part) wp13_attach_hand(part, 0);
}

}  // namespace

void E301B_BREN_CONTROL(ControllerState* state) {
  ProgressRecord& p = progress();
  const uint16_t frame = p.event_frame;
  GameObject* player = ascr_event_actor_find(&p, kPlayerClass, kPlayerKind);
  // The part is looked up anew on each call and may be null, so each case that uses it tests it
  // first.
  GameObject* part = player ? part_find(player, kArmPart, kPartKeyAny) : nullptr;
  if (player) {
    switch (frame) {
      case 400:
        if (part) wp13_attach_hand(part, 1);
        break;
      case 613:
      case 623:
      case 633:
        if (part) wp13_hold_timer_set(part);
        break;
      case 994:
        if (part) wp13_attach_hand(part, 0);
        break;
      case 2224:
        arm_back(player, part);
        break;
      case 2857:
        // Ends this controller, but the current call still runs to its end, including the weapon
        // motion events for this frame. arm_back repeats what frame 2224 did, so the arm is also
        // put back if that frame was missed.
        state->active = 0;
        arm_back(player, part);
        break;
      default:
        break;
    }
    pl_weapon_motion_events(player, kWeaponEvents, frame);
  }
  // Outside the player test on purpose of order: the class 2 kind 6 actor gets its closing motion
  // even when no player actor was found.
  if (ascr_event_over())
    ascr_actor_motion(ascr_event_actor_find(&p, kBrutClass, kBrutKind), 0, kBrutMotion,
                      kRootMotion);
}

// ---- E301C: stage model 1's groups and the enemy's weapon.

namespace {
void unit_show(uint32_t group, bool shown) { ascr_stage_model_group_show(1, group, shown); }
}  // namespace

void E301C_SCR_UNIT_CONTROL(ControllerState*) {
  switch (progress().event_frame) {
    case 1:
      unit_show(3, false);
      break;
    case 8705:
      unit_show(1, false);
      unit_show(2, true);
      break;
    case 9080:
      unit_show(1, true);
      unit_show(2, false);
      break;
    default:
      break;
  }
  // Restores the layout that ascr_301_main set up, whatever frame the event stopped on. If it
  // ended at 8800, between the two swaps, group 2 would otherwise stay visible in place of group
  // 1.
  if (ascr_event_over()) {
    unit_show(1, true);
    unit_show(2, false);
    unit_show(3, true);
  }
}

void E301C_EM06_WEP_CONTROL(ControllerState*) {
  constexpr uint8_t kPartClass = 4, kWeaponKind = 184, kFree = 3;
  constexpr uint16_t kEnding = 0x08;
  if (!ascr_event_over()) return;
  GameObject* weapon = obj_find(kPartClass, kWeaponKind, 0);
  // The lookup can find nothing, or an object that is no longer valid; either way there is no
  // weapon to end.
  if (!weapon || !obj_is_valid(weapon)) return;
  weapon->flags |= kEnding;
  // The weapon is not deleted here. It is moved to routine 3 with its state, sub-state, parameter
  // and step at zero, so that routine starts from its beginning and not from where the last one
  // stopped.
  weapon->routine = kFree;
  weapon->state = 0;
  weapon->sub_state = 0;
  weapon->parameter = 0;
  weapon->step = 0;
}
