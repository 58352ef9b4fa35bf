// Area 0x076: the top of the tower and its lift. Until game flag 383 is set the room holds the
// rescue event, whose start marks the player's carried part.
#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"

namespace {

// Flag 383 decides which of two states the room comes up in. While it is clear, ascr_076_main sets
// flag 130, and ascr_076_accept_exit refuses the way out for as long as 130 is set. Accepting the
// event in ascr_076_accept_e076a clears 130 again. Flags 383 and 2305 are only read here.
constexpr uint32_t kFlagRescued = 383, kFlagInside = 130, kFlagEventReady = 2305;
constexpr uint32_t kFlagsVisited[] = {455, 696};
constexpr int32_t kItemHolder = 3, kItemKey = 399;
constexpr int32_t kCostumeKind = 29;
constexpr int32_t kLoaderCharacter = 1;
constexpr uint32_t kTextureArea = 1, kTextureId = 0x1d03;
constexpr int32_t kEventFile = 751;  // "Event\event076.lev"
constexpr uint8_t kPartClass = 4, kMarkedPart = 0x28;
constexpr uint8_t kLayerSwitch = 1;

constexpr AreaEntryPoint kEntries[] = {
    {750, 1000, 220, 0}, {1000, 1000, 1130, 2048}, {1660, 1400, 950, 3072}, {380, 1000, 550, 1024}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xb4, 5, 0, 1, {696, 4, 1, 0, 0, 1}, 2048, 1000, 1140, 1220.5f},
    {0, 5, 0xd5, 0, 1, 1, {}, 0, 1000, 1163.7f, 212.5f},
    {0, 5, 0xd3, 0, 0, 1, {}, 0, 570, 1455, 1150},
    {0, 5, 0xd3, 0, 1, 1, {}, 0, 570, 1355, 1150},
    {0, 5, 0xd3, 0, 0, 1, {1, 0, 0, 0, 0, 0}, 0, 1437.5f, 1455, 1150},
    {0, 5, 0xd3, 0, 1, 1, {1, 0, 0, 0, 0, 0}, 0, 1437.5f, 1355, 1150},
    {0, 5, 0xd4, 0, 0, 1, {}, 0, 1260, 1560, 1200},
    {0, 5, 0xd4, 0, 0, 1, {}, 0, 745, 1560, 1200},
    {0, 5, 0xe1, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 0, 360, 1000, 1100},
    {-1},
};

constexpr AreaObjectRecord kObjectsBeforeRescue[] = {
    {0, 5, 0x45, 0, 0, 0, {250, 500, 0, 0, 0, 0}, 0, 750, 1000, 40},
    {0, 5, 0x45, 0, 0, 0, {300, 500, 1, 0, 0, 0}, 2048, 1005, 1000, 1210},
    {0, 5, 0x45, 0, 0, 0, {250, 500, 2, 0, 0, 0}, 3072, 1760, 1400, 950},
    {-1},
};

constexpr TriggerView kView = {{990, 1137, 862.03f}, 0, 2048, 0, {}, 470.3f};

constexpr PlacedEffectRecord kEffects[] = {
    {0x050b0002, 330, 1010, 550, {0x01, 0x01, 0x00, 0x00, 0x00, 0x04}}, {0xff}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT076bElevator, "T076B_ELEVATOR_CONTROL"},
    {},
};

// The way to area 0x075, door 1, is listed twice: the first row depends on flag 130 through its
// accept function, the last on flag 383 being set.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x075, 1}, 0, 1, kAscrAccept076Exit},
    {0, {0, 0}, 0, 0, kAscrAccept076E076a},
    {2, {1, 3}, 0, 4, 0},
    {2, {2, 3}, 0, 5, 0},
    {1, {0x075, 1}, 0, 0, kAscrAcceptFlag383Set},
    {-1},
};

// The lift: group 1 of the second stage model, from event frame 60 to 300.
constexpr AreaElevatorParams kLift = {60, 300, -0.5f, -0.02f, -3.0f, 1, 1};
// Lives outside the controller so that the lift's state lasts from one controller call to the
// next; kLift holds the fixed numbers.
AreaElevator g_lift{};

// Returns the first object of class 4 and kind 0x28 that the player owns, or null if there is
// none. obj_next takes no argument, so the walk's position is kept by the object manager: do not
// start another walk inside this loop.
GameObject* carried_part() {
  GameObject* player = &game_player();
  for (GameObject* o = obj_first(kPartClass); o; o = obj_next())
    if (o->class_id == kPartClass && o->kind == kMarkedPart && o->owner.get() == player) return o;
  return nullptr;
}

}  // namespace

void ascr_076_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  for (uint32_t f : kFlagsVisited) game_flag_set(f);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  // Flag 130 is left as it stands once the rescue is done, so only a visit before the rescue shuts
  // the exit.
  if (!game_flag_test(kFlagRescued)) {
    game_flag_set(kFlagInside);
    area_spawn_objects(kObjectsBeforeRescue);
  }
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kEffects);
  if (StageModel* stage = scr_slot_model(1)) ascr_stage_colour_blend_both(stage, 0, 1.0f);
  effect_set_layer_switch(kLayerSwitch);
}

void ascr_076_triggers() {
  if (!game_flag_test(kFlagRescued)) {
    progress().mask_a |= 0x1;
    res_request_costume(kCostumeKind);
    while (loader_busy()) task_sleep(1);
    // Looked up only after the loader has gone idle, so the record and the texture below are not
    // read while the costume request is still being served. The wait sleeps a frame at a time and
    // so needs a calling task.
    const CharacterRecord* c = pl_char_record(kLoaderCharacter);
    if (c && c->variant == 0)
      res_request_player_file(emu::to_addr(vram_find_texture(kTextureArea, kTextureId)),
                              kLoaderCharacter, c->weapon_level);
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(2, 1, nullptr);
  }
  // Requested whether or not the rescue is done, since it stands outside the test above.
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_076_accept_exit() { return !game_flag_test(kFlagInside); }

// Accepting has side effects, so they come after all three tests. With 383 clear, 2305 set and one
// item 399 held it returns 1; with none held it returns 0 and flag 130 stays set.
int32_t ascr_076_accept_e076a() {
  if (game_flag_test(kFlagRescued) || !game_flag_test(kFlagEventReady) ||
      item_count(kItemHolder, kItemKey) <= 0)
    return 0;
  game_flag_clear(kFlagInside);
  // The event starts even when the player carries no such part; only the mark is skipped.
  if (GameObject* part = carried_part()) fx08_spawn_script_d(part, 0);
  return 1;
}

void T076B_ELEVATOR_CONTROL(ControllerState* state) { ascr_elevator_control(state, g_lift, kLift); }
