// Area 0x103: a battle-event room. Its two events stage a fight between event actors with
// frame-exact placements and motions while the player's weapon is switched for the event and
// refilled afterwards.
#include "class/c_model.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "game/area/area_scripts.h"
#include "game/area/area_services_pending.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/pl00_anim.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Sets the room up, requests the data its two events need, and plays both events' staging off the
// event frame counter. Progress flags choose the path: the trigger set-up reads them to decide
// what to load, the accept functions to decide which event may start, and the main script to leave
// step 1. The controllers then read the frame and the actor slots from the shared progress record.
// One table of rows serves both battles, shifted in time and slot for the second. Most staging
// compares the frame for equality, so it depends on the counter stopping on that exact frame.
constexpr AreaEntryPoint kEntries[] = {{2900, 320, 6300, 2048}};
constexpr AreaObjectRecord kObjects[] = {{-1}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE103aEffect, "E103A_EFFECT_CONTROL"},   {kCtlE103aWeapon, "E103A_WEAPON_CONTROL"},
    {kCtlE103aNextArea, "E103A_NEXT_AREA_READ"}, {kCtlE103aBattle, "E103A_BATTLE_CONTROL"},
    {kCtlE103bBattle, "E103B_BATTLE_CONTROL"},   {kCtlE103bShadow, "E103B_SHADOW_CONTROL"},
    {kCtlLifeFull, "E103B_PL_LIFE_FULL"},        {},
};

// The -1 row ends the list. The two rows for 0x100 differ only in the flag their accept function
// tests, so the flags alone decide which one opens.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept103E103a},
    {0, {1, 0}, 0, 0, kAccept103E103b},
    {1, {0x100, 0}, 0, 0, kAccept103Flag3072},
    {1, {0x100, 0}, 0, 0, kAccept103Flag3073},
    {-1},
};

constexpr uint32_t kFlagFirstBattle = 257, kFlagArrived = 334, kFlagSecondBattle = 368;
AreaFileList g_event_file({"Event\\event103.lev"});
// The costume data of character 0 by its variant.
constexpr const char* kVariantFiles[] = {"Npc\\npc1c00.ldt", "Npc\\npc1c01.ldt", "Npc\\npc1c02.ldt",
                                         "Npc\\npc1c03.ldt"};

AreaFileList g_prefetch_a({"Area\\area100.ldt", "Enemy\\em21.ldt", "Enemy\\em29.ldt",
                           "Enemy\\em01.ldt", "Npc\\npc01.ldt"});
AreaFileList g_prefetch_b({"Area\\area100.ldt", "Enemy\\em1e.ldt", "Enemy\\em0100.ldt",
                           "Npc\\npc01.ldt", "Area\\ivuset.dat", "Area\\areaset.dat",
                           "Sb\\sb00.ldt", "Weapon\\wp0d02.ldt"});

// A frame at a time, inside the area load's task; a caller outside any task cannot wait.
void wait_loader() {
  while (loader_busy() && g_TaskManager.current) task_sleep(1);
}

}  // namespace

void ascr_103_main() {
  if (g_AreaState.step == 0) {
    ascr_setup_begin();
    ascr_place_player(kEntries);
    area_spawn_objects(kObjects);
    ascr_install_controllers(kControllerList);
    return;
  }
  // The step moves on together with emset, so emset is written once and not again on every later
  // frame.
  if (g_AreaState.step == 1 && game_flag_test(kFlagArrived)) {
    g_AreaState.emset = 1;
    g_AreaState.step = 2;
  }
}

void ascr_103_triggers() {
  ProgressRecord& p = progress();
  // Three cases: with flag 257 clear only this block loads; with 257 set and 334 clear only the
  // next one does; with both set neither does, and just the event file is requested.
  if (!game_flag_test(kFlagFirstBattle)) {
    p.mask_a |= 0x1;
    pl_weapon_set_pending_level(&game_player(), 0, 3);
    res_request_by_kind(3, 32, nullptr);
    const uint8_t variant = game_record().options[0];
    // Variants 0 to 3 have a file. A value of 4 or more would index past the table, so it is
    // reported and loading goes on without costume data.
    if (variant < std::size(kVariantFiles))
      res_request_file_whole(ascr_file_number(kVariantFiles[variant]));
    else
      DbgReportOnce("ascr_103", __LINE__);  // a costume without its battle data
    // Inside a task this batch drains before the event file is requested below.
    wait_loader();
  }
  // Flag 368, which the second event also needs before it is accepted, is not tested here, so its
  // data can be loaded ahead of that flag.
  if (game_flag_test(kFlagFirstBattle) && !game_flag_test(kFlagArrived)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 11, nullptr);
    wait_loader();
  }
  res_request_file(g_event_file.ids()[0]);
  ascr_register_triggers(kTriggers);
}

// The accept functions only read flags, so an event stays acceptable until its flag is set
// elsewhere.
int32_t ascr_103_accept_e103a() { return !game_flag_test(kFlagFirstBattle); }
int32_t ascr_103_accept_e103b() {
  return !game_flag_test(kFlagArrived) && game_flag_test(kFlagSecondBattle);
}
int32_t ascr_103_accept_flag3072() { return game_flag_test(3072); }
int32_t ascr_103_accept_flag3073() { return game_flag_test(3073); }

// ---- Controllers.

namespace {

constexpr uint8_t kEventSkipped = 3;
constexpr uint32_t kEventEffects = 2;
constexpr uint16_t kDescribedEffectFrame = 1019;

const EffectDescription* first_description() {
  const uint8_t* block = g_EffectManager.descriptions.get();
  // The block must hold its header and one whole description before anything in it is read; the
  // count is checked after that, because it lies in the header. The pointer returned points into
  // the effect manager's own block.
  if (!block || g_EffectManager.descriptions_size <
                    sizeof(EffectDescriptionBlock) + sizeof(EffectDescription))
    return nullptr;
  if (reinterpret_cast<const EffectDescriptionBlock*>(block)->count == 0) return nullptr;
  return reinterpret_cast<const EffectDescription*>(block + sizeof(EffectDescriptionBlock));
}

constexpr uint32_t kWeaponPart = 22;
constexpr uint32_t kWeaponStateEvent = 2;

void weapon_part_show(bool shown) {
  ascr_model_part_show(game_player().model.get(), kWeaponPart, shown);
}

// The player back to its own weapon after the battle.
void weapon_restore() {
  CharacterObject& player = game_player();
  weapon_part_show(false);
  pl_refill(&player);
  CharacterBlock* b = pl_block_of(&player);
  // These are constants, so running this on frame 6137, again on 6151 and once more at the event's
  // end leaves the same values. The rank rests at 4, not at 0 like the other fields.
  b->deferred_weapon_flag = 0;
  b->deferred_weapon_kind = 0;
  b->deferred_weapon_level = 0;
  b->deferred_rank_flag = 0;
  b->deferred_rank = 4;
}

// One row of the battle: on its frame, the actor of its slot starts a motion of its bank and,
// with a placement, stands at (x, 135, z) facing yaw.
struct BattleRow {
  uint16_t frame;  // of E103A; E103B runs the row kBattleBShift frames earlier
  // The actor's slot in E103A and in E103B. The offset is not uniform: 5, 6 and 7 become 7, 8 and
  // 9, while 19, 20 and 21 become 20, 21 and 22.
  uint8_t slot_a, slot_b;
  uint8_t bank;  // 0 first, 1 second
  uint8_t motion, blend;
  uint32_t flags;
  // When false, x, z and yaw are ignored and the actor keeps its place.
  bool placed;
  int16_t x, z;
  uint16_t yaw;
};
// The row for 5428 plays at 2924 in E103B and the rows for 5660 at 3156. Every row's frame must
// stay above this shift, or the 16-bit difference wraps.
constexpr uint16_t kBattleBShift = 2504;
constexpr float kBattleFloor = 135.0f;
// Rows that share a frame name different slots, so their order among themselves does not matter.
// The whole table is scanned on each call.
constexpr BattleRow kBattle[] = {
    {5428, 6, 8, 1, 0, 0, 0x40, true, 2825, 4165, 1610},
    {5445, 20, 21, 0, 26, 0, 0x40, true, 2970, 3900, 3620},
    {5450, 5, 7, 1, 49, 0, 0x40, true, 2630, 3810, 900},
    {5450, 7, 9, 1, 51, 0, 0x40, true, 3170, 4170, 1425},
    {5450, 19, 20, 0, 26, 0, 0x40, true, 2830, 3800, 2950},
    {5450, 21, 22, 0, 26, 0, 0x40, true, 3500, 3990, 3490},
    {5458, 20, 21, 0, 132, 0, 0x40040, false, 0, 0, 0},
    {5480, 19, 20, 0, 80, 15, 0x40040, false, 0, 0, 0},
    {5512, 5, 7, 1, 96, 15, 0x40040, false, 0, 0, 0},
    {5525, 6, 8, 1, 1, 30, 0x40040, false, 0, 0, 0},
    {5547, 20, 21, 0, 151, 0, 0x40040, false, 0, 0, 0},
    {5585, 7, 9, 1, 4, 10, 0x40040, false, 0, 0, 0},
    {5588, 5, 7, 1, 50, 10, 0x40040, false, 0, 0, 0},
    {5592, 19, 20, 0, 32, 10, 0x40, false, 0, 0, 0},
    {5600, 6, 8, 1, 49, 30, 0x40040, false, 0, 0, 0},
    {5617, 21, 22, 0, 133, 10, 0x40040, false, 0, 0, 0},
    {5660, 5, 7, 1, 49, 0, 0x40, false, 0, 0, 0},
    {5660, 6, 8, 1, 49, 0, 0x40, false, 0, 0, 0},
    {5660, 7, 9, 1, 49, 0, 0x40, false, 0, 0, 0},
    {5660, 19, 20, 0, 26, 0, 0x40, false, 0, 0, 0},
    {5660, 20, 21, 0, 26, 0, 0x40, false, 0, 0, 0},
    {5660, 21, 22, 0, 26, 0, 0x40, false, 0, 0, 0},
};
constexpr uint16_t kVariantStepAfter = 5653;
constexpr uint8_t kVariantBody = 2;

GameObject* actor_in(uint32_t slot) {
  // The record holds addresses, not pointers. An out-of-range slot, an empty slot and an address
  // without room for a whole object all come back as null, which the callers skip.
  const uint32_t addr = slot < kEventActorSlots ? progress().actor_slots[slot] : 0;
  if (!addr || !emu::mem_range_ok(addr, sizeof(GameObject))) return nullptr;
  return emu::to_ptr<GameObject>(addr);
}

void battle(bool second) {
  const uint16_t frame = progress().event_frame;
  for (const BattleRow& r : kBattle) {
    const uint16_t at = second ? uint16_t(r.frame - kBattleBShift) : r.frame;
    // A row plays only when the counter stands exactly on its frame; a frame jumped over loses its
    // motion and placement.
    if (frame != at) continue;
    GameObject* actor = actor_in(second ? r.slot_b : r.slot_a);
    if (!actor) continue;
    // The motion sits in the low byte and the blend above it: motion 4 with blend 10 gives 4 + 10
    // * 256 = 2564.
    ascr_actor_motion(actor, r.bank, uint32_t(r.motion) | uint32_t(r.blend) << 8, r.flags);
    if (!r.placed) continue;
    actor->position = Vec4{float(r.x), kBattleFloor, float(r.z), 1.0f};
    // The previous position moves too, so the jump does not read as a distance travelled in one
    // frame.
    actor->prev_position = actor->position;
    actor->angles.y = r.yaw;
  }
}

constexpr uint8_t kShadowSlots[] = {3, 4, 7, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// Slots missing from the list, such as 5, 6, 8 and 12, keep their shadow flag, and the other flag
// bits of a listed actor are left alone.
void shadows(bool cast) {
  for (uint8_t slot : kShadowSlots) {
    GameObject* actor = actor_in(slot);
    if (!actor) continue;
    if (cast)
      actor->flags |= kObjCastsShadow;
    else
      actor->flags &= uint16_t(~kObjCastsShadow);
  }
}

}  // namespace

void E103A_EFFECT_CONTROL(ControllerState* state) {
  const ProgressRecord& p = progress();
  // Testing for at least frame 1019 still catches the spawn if that exact frame is missed. The
  // step then advances even without a description, so there is one attempt only.
  if (state->step != 0 || p.script_status == kEventSkipped || p.event_frame < kDescribedEffectFrame)
    return;
  if (const EffectDescription* d = first_description()) fx03_spawn_from_desc(d, kEventEffects);
  state->step = 1;
}

void E103A_WEAPON_CONTROL(ControllerState* state) {
  const uint16_t frame = progress().event_frame;
  // Checked before the frame cues, so an event cut short at frame 1000, say, still hides the part
  // shown on frame 1 and refills the weapon.
  if (ascr_event_over()) {
    weapon_restore();
    // Needed for an event that ends before frame 460, where the control word would otherwise keep
    // its event value.
    EventWeaponControl = 0;
    state->active = 0;
    return;
  }
  if (frame == 1) {
    weapon_part_show(true);
    EventWeaponControl = kWeaponStateEvent;
  }
  if (frame == 460) EventWeaponControl = 0;
  if (frame == 5800) weapon_part_show(false);
  if (frame == 6137 || frame == 6151) weapon_restore();
}

void E103A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, g_prefetch_a.ids());
}

void E103A_BATTLE_CONTROL(ControllerState*) {
  battle(false);
  GameObject* player = &game_player();
  // The comparison is strict, so the hinges are updated here from frame 5654 on, at every call,
  // and for variant 2 alone.
  if (progress().event_frame > kVariantStepAfter && pl_variant_get(player, 0xff) == kVariantBody)
    pl00_hinge_update_auto(player);
}

void E103B_BATTLE_CONTROL(ControllerState*) { battle(true); }

void E103B_SHADOW_CONTROL(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  if (frame == 2) shadows(false);
  if (frame == 5) loader_next_area_read(g_prefetch_b.ids());
  // Setting the bit twice changes nothing for an actor that has it; the second pass also reaches
  // an actor that entered a listed slot after frame 1027.
  if (frame == 1027 || frame == 2250) shadows(true);
}
