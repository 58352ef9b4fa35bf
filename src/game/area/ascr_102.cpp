// Area 0x102: the event hall of stage 1. Eight events start in the order the game flags allow;
// the hall switches its stage-model part groups by camera zone, filters its stage parts in two
// draw passes and routes the player on by the outcome flags.
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_trail.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_hall.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage1.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_placed_list.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{1500, 1500, 1890, 2048}};
constexpr auto kObjects = hall::pedestals(true);
constexpr AreaObjectRecord kUnlit[] = {
    {0, 5, 0x45, 0, 1, 0, {780, 300, 0, 0, 0, 0}, 0, 1494, 1520, 1228}, {-1}};
// The hook point of character 1 before the sword event; its bytes belong to the hook point.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE102aEffect, "E102A_EFFECT_CONTROL"},
    {kCtlE102aKatanaNuki, "E102A_OSKELDA_KATANA_NUKI"},
    {kCtlE102aSwordChg, "E102A_TORV_NML_SWORD_CHG"},
    {kCtlE102bEffect, "E102B_EFFECT_CONTROL"},
    {kCtlE102bLight, "E102B_EFFECT_LIGHT_CONTROL"},
    {kCtlE102bNextArea, "E102B_NEXT_AREA_READ"},
    {kCtlE102bDuel, "E102B_HALVERIK_VORNADAN"},
    {kCtlE102cDuel, "E102C_HALVERIK_VORNADAN"},
    {kCtlE102fSoul, "E102F_HALVERIK_SOUL"},
    {kCtlE102dEffectCtrl, "E102D_EFFECT_CTRL"},
    {kCtlE102dEffect1, "E102D_EFFECT_CONTROL_1"},
    {kCtlE102dEffect2, "E102D_EFFECT_CONTROL_2"},
    {kCtlE102eEffect, "E102E_EFFECT_CONTROL"},
    {kCtlE102fGauntlet, "E102F_GAUNTLET_CONTROL"},
    {kCtlE102hEndMessage, "E102H_END_MESSAGE"},
    {kCtlE102dNextArea, "E102D_NEXT_AREA_READ"},
    {kCtlE102gNextArea, "E102G_NEXT_AREA_READ"},
    {},
};
// The empty closing row is not counted. Adding or removing a controller means changing this number
// too.
static_assert(ascr_controller_count(kControllerList) == 17);

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

constexpr uint32_t kFlagEntered = 256, kFlagHallLit = 313, kFlagSwordEvent = 366;
constexpr uint32_t kFlagHallSeen = 130, kFlagShortList = 127;
AreaFileList g_event_file({"Event\\event102.lev"});

// Events 0 to 7 come in the same order as the mask bits in kResources. Each of the four exits
// waits for its own outcome flag, so the flags alone decide where the player goes next.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept102E102a},
    {0, {1, 0}, 0, 0, kAccept102E102b},
    {0, {2, 0}, 0, 0, kAccept102E102c},
    {0, {3, 0}, 0, 0, kAccept102E102d},
    {0, {4, 0}, 0, 0, kAccept102E102e},
    {0, {5, 0}, 0, 0, kAccept102E102f},
    {0, {6, 0}, 0, 0, kAccept102E102g},
    {0, {7, 0}, 0, 0, kAccept102E102h},
    {1, {0x201, 0}, 0, 0, kAccept102Flag3073},
    {1, {0xd01, 0}, 0, 0, kAccept102Flag3075},
    {1, {0x110, 0}, 0, 0, kAccept102Flag3078},
    {1, {0x111, 0}, 0, 0, kAccept102Flag3076},
    {-1},
};
// Used in place of kTriggers while flag 127 is set. It offers only the first two events, adds a
// way back to area 0x101, and flag 3073 leads to 0x209 here, not to 0x201.
constexpr TriggerRecord kShortTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept102E102a},
    {0, {1, 0}, 0, 0, kAccept102E102b},
    {1, {0x101, 1}, 0, 1, 0},
    {1, {0x209, 0}, 0, 0, kAccept102Flag3073},
    {-1},
};

// The resources of the events still to come, by the flags that say so.
struct KindRequest {
  // Kind 0 marks an unused slot, which ascr_102_triggers skips.
  int8_t kind, index;
};
// A row applies while clear_flag is clear and set_flag, unless it is 0, is set. Its mask_bit is
// the number of the event.
struct EventResources {
  uint32_t clear_flag, set_flag;  // set_flag 0: no second test
  uint8_t mask_bit;
  KindRequest kinds[3];
};
// With all these flags clear only the first two rows apply, so mask_a gains 0x3. With 339 set and
// 365 clear the fifth row adds 0x10 and asks for its two resources.
constexpr EventResources kResources[] = {
    {256, 0, 0, {{3, 7}, {2, 43}, {}}},        {313, 0, 1, {{3, 7}, {2, 43}, {}}},
    {360, 343, 2, {{2, 28}, {3, 11}, {1, 8}}}, {360, 343, 3, {{2, 28}, {3, 11}, {1, 8}}},
    {365, 339, 4, {{2, 28}, {1, 8}, {}}},      {362, 339, 5, {{2, 28}, {3, 11}, {}}},
    {361, 339, 6, {{2, 28}, {}, {}}},          {362, 339, 7, {{}, {}, {}}},
};
constexpr uint8_t kCostumeRow = 4;
constexpr int32_t kCostumeKind = 28;

bool flag(uint32_t n) { return game_flag_test(n); }

// The zone the part groups were last switched for; -1 stands for none yet.
int8_t g_last_zone = -1;

bool event_runs() { return state_word_a() & kSAEventRuns; }

constexpr uint8_t kEventE102e = 4;
constexpr int32_t kModuleKind10 = 10, kModuleFocus = 4;
constexpr uint8_t kRibbonCharacter = 4;

}  // namespace

int32_t ascr_102_stage_filter(uint32_t pass, uint32_t model, uint32_t part) {
  return hall::stage_filter(pass, model, part);
}

// Shows group 2 in zone 1 and group 1 in any other zone, so one of the two is always visible. A
// running event counts as zone 0 whatever the camera does. Nothing is switched while the zone
// stays the same.
void ascr_102_zone_groups() {
  const int8_t zone = event_runs() ? 0 : int8_t(cam_current_zone(&game_record().camera_controller));
  if (zone == g_last_zone) return;
  ascr_stage_group_show(1, zone != 1);
  ascr_stage_group_show(2, zone == 1);
  g_last_zone = zone;
}

void ascr_102_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_102_zone_groups));
    ascr_ambient_keep(kSounds, std::size(kSounds));
    CharacterObject& player = game_player();
    if (player.kind == kRibbonCharacter) {
      if (player.flags & kObjActive)
        ribbon_player_off();
      else
        ribbon_player_on();
    }
    // During E102E both modules below are switched off. Outside it only the first is switched on
    // again here; the other is left alone.
    const bool e102e = event_runs() && progress().event_letter == kEventE102e;
    if (ScreenEffectModule* m = screfc_find_module(kModuleKind10, nullptr))
      m->enable = e102e ? 0 : 1;
    if (e102e)
      if (ScreenEffectModule* m = screfc_find_module(kModuleFocus, nullptr)) m->enable = 0;
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(hall::light_items_reset(), 0,
                       ascr_stage_filter_index(ascr_102_stage_filter));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects.data());
  if (flag(kFlagHallLit) && !flag(kFlagSwordEvent)) area_spawn_kind30(kHookPoint, 1);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(hall::kFlames);
  if (!flag(kFlagHallLit)) {
    game_flag_set(kFlagHallSeen);
    area_spawn_objects(kUnlit);
  }
  cam_select_data_set(&game_record().camera_controller, flag(kFlagHallLit) ? 1 : 0);
  ascr_ambient_start(kSounds, std::size(kSounds));
  // Forces the first zone callback after setup to switch the groups, even if the camera is in the
  // same zone as at the end of the last visit.
  g_last_zone = -1;
  ascr_102_end_sprites_clear();
}

// Collects the mask bits and resources of the events still to come, then requests the event file
// and registers one of the two trigger lists.
void ascr_102_triggers() {
  ProgressRecord& p = progress();
  for (const EventResources& r : kResources) {
    if (flag(r.clear_flag) || (r.set_flag && !flag(r.set_flag))) continue;
    p.mask_a |= uint8_t(1u << r.mask_bit);
    for (const KindRequest& k : r.kinds)
      if (k.kind) res_request_by_kind(k.kind, k.index, nullptr);
    // Only the row for event 4 goes on to the costume and, for costume 0, the player file, which
    // is requested after the wait.
    if (r.mask_bit != kCostumeRow) continue;
    res_request_costume(kCostumeKind);
    // A frame at a time, inside the area load's task; a caller outside any task cannot wait.
    while (loader_busy() && g_TaskManager.current) task_sleep(1);
    if (game_record().options[0] == 0) res_request_player_file(0, 0, 0);
  }
  res_request_file(g_event_file.ids()[0]);
  if (flag(kFlagShortList))
    ascr_register_triggers(kShortTriggers);
  else
    ascr_register_triggers(kTriggers);
}

int32_t ascr_102_accept_e102a() { return !flag(kFlagEntered); }
// Needs flag 3074 and an unlit hall. Accepting also sets the seven flags 777 to 783.
int32_t ascr_102_accept_e102b() {
  if (flag(kFlagHallLit) || !flag(3074)) return 0;
  for (uint32_t n = 777; n <= 783; ++n) game_flag_set(n);
  return 1;
}
int32_t ascr_102_accept_e102c() {
  if (flag(360) || !flag(343)) return 0;
  for (uint32_t part = 1; part <= 4; ++part) ascr_stage_part_flag(1, part, 0x40);
  return 1;
}
// Sets flag 366, which it tests itself, so a second call refuses. The part flags and emset change
// only on acceptance.
int32_t ascr_102_accept_e102d() {
  if (flag(kFlagSwordEvent) || !flag(369)) return 0;
  for (uint32_t part : {1u, 2u, 14u, 18u, 21u}) ascr_stage_part_flag(1, part, 0x40);
  ascr_stage_part_flag(0, 0, 0x40);
  game_flag_set(kFlagSwordEvent);
  g_AreaState.emset = 2;
  return 1;
}
// Hands out the item at the moment of acceptance, so call it only to start the event, not merely
// to ask whether it could start.
int32_t ascr_102_accept_e102e() {
  if (flag(365) || !flag(339)) return 0;
  item_add(4, 248, 255);
  return 1;
}
// Like ascr_102_accept_e102g, it sets its own closing flag: with 371 set and 362 clear the first
// call returns 1 and the next 0.
int32_t ascr_102_accept_e102f() {
  if (flag(362) || !flag(371)) return 0;
  game_flag_set(362);
  return 1;
}
int32_t ascr_102_accept_e102g() {
  if (flag(361) || !flag(370)) return 0;
  game_flag_set(361);
  return 1;
}
int32_t ascr_102_accept_e102h() { return !flag(382) && flag(3077); }
int32_t ascr_102_accept_flag3073() { return flag(3073); }
int32_t ascr_102_accept_flag3075() { return flag(3075); }
int32_t ascr_102_accept_flag3078() { return flag(3078); }
int32_t ascr_102_accept_flag3076() { return flag(3076); }
