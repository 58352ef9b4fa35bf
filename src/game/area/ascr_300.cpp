// Area 0x300, the first room of stage 3. Event E300A opens the stage: the player's weapon is
// changed, a column of effects rises and the stage model's part groups switch at set frames.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"
#include "game/stageobj/object_services.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{2970, 200, 3830, 0xbae}, {1450, 200, 2790, 0x100}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0xf3c, 2070, 210, 3025},
    {-1},
};

// 405 is also the file that ascr_301_triggers requests on entry to area 0x301, so both lists bring
// it in ahead of that room; 156, this room's own event file, is in neither.
constexpr int32_t kPrefetch0[] = {402, 403, 802, 1226, 404, 405, 1209, -1};
constexpr int32_t kPrefetch1[] = {402, 405, 1209, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr300Prefetch0, kAscr300Prefetch1}};

// The four type 13 records form two pairs, one with fourth value 3 and one with 4. Within a pair
// the accept functions are opposites on flag 271, so just one record of each pair can be accepted
// at a time.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept300A},     {1, {0x301, 0}, 0, 1, 0},
    {2, {0, 1}, 0, 2, 0},               {13, {0, 0}, 0, 3, kAccept300Cb0},
    {13, {1, 0}, 0, 3, kAccept300Cb1},  {13, {0, 0}, 0, 4, kAccept300Cb0},
    {13, {1, 0}, 0, 4, kAccept300Cb1},  {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE300aBrenKoteWepChange, "E300A_BREN_KOTE_WEP_CHANGE"},
    {kCtlE300aEffect, "E300A_EFFECT_CONTROL"},
    {kCtlE300aUnit, "E300A_UNIT_CONTROL"},
    {},
};

constexpr uint32_t kFlagSeen = 272, kFlagPast = 271;
constexpr int32_t kEventFile = 156;
constexpr uint8_t kRoomClass = 3, kRoomKind = 4;
constexpr uint16_t kHeldByEvent = 0x20;
constexpr uint32_t kPartMark = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_300_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_300_prefetch_1() { loader_next_area_read(kPrefetch1); }

int32_t ascr_300_accept_a() { return !flag(kFlagSeen); }
int32_t ascr_300_accept_cb0() { return !flag(kFlagPast); }
int32_t ascr_300_accept_cb1() { return flag(kFlagPast); }

void ascr_300_triggers() {
  // While flag 272 is clear, bit 0 of mask_a and the class 3 kind 4 request go out together. File
  // 156 and the triggers below do not depend on the flag.
  if (!flag(kFlagSeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(3, 4, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_300_main() {
  // Setup belongs to step 0 alone: a call at any other step returns before it can place the
  // player, spawn objects or install controllers again.
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  // The surfaces' records come with the area's data; the script writes none of them.
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 0), SceneEffectItem{}};
  // Like the item list above, this array is static, so the data behind the tables passed on
  // outlives this call.
  static const WaterSurface kWaters[] = {WaterSurface{}};
  scrfx_set_stage_data(ascr_console_table(kItems), ascr_console_table(kWaters), 0);
  // The class 3 kind 4 object stands in the room only once flag 272 is set; if none can be created
  // the room goes on without it.
  if (flag(kFlagSeen))
    if (GameObject* c = obj_create_by_class(kRoomClass, kRoomKind, 0)) c->flags |= kHeldByEvent;
  // Groups 1 and 4 start hidden. E300A_UNIT_CONTROL shows them at frames 1 and 941 and leaves them
  // hidden again at 5040, so the room ends the event as it was set up here.
  ascr_stage_group_show(1, false);
  ascr_stage_group_show(4, false);
}

// ---- The event's controllers.

void E300A_BREN_KOTE_WEP_CHANGE(ControllerState* state) {
  constexpr int32_t kKote = 16, kKoteLevel = 16, kLoadedGame = 1;
  constexpr uint32_t kKoteFlag = 0x200;
  // A one-shot: the first call moves step to 1, and every later call stops here. Without it the
  // weapon would be requested and the player refilled on each call.
  if (state->step != 0) return;
  state->step = 1;
  CharacterObject& player = game_player();
  pl_weapon_change_request(&player, kKote, kKoteLevel);
  CharacterBlock* block = pl_block_of(&player);
  // This is the bit that arm_back in area 0x301 clears again when E301B puts the player's own arm
  // back.
  block->weapon_flags |= kKoteFlag;
  pl_weapon_equip(&player, g_Settings.start_kind == kLoadedGame ? 3 : 1);
  block->weapon_kind = kKote;
  pl_weapon_power_set(&player, 0);
  pl_refill(&player);
  // The HUD takes its values from the player, so this comes after the weapon, its power and the
  // refill have been set.
  hud_init_from_player(&hud_state());
  ascr_player_passive();
}

namespace {

constexpr uint32_t kEventEffects = 2;
constexpr Vec4 kEventPoint{3122.44f, 208.47f, 3870.4f, 1};
constexpr uint32_t kPathRings = 4;

// Creates an effect in group 2 at the event's fixed point. The result is null when none could be
// created, and every caller has to test for that.
EffectInstance* event_effect(uint32_t id) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (e) e->position = kEventPoint;
  return e;
}

// The column of stage 2's events, taller here.
void preset_a(EffectInstance* e) {
  ascr_pillar_preset(e, 50);
  // Written after the shared preset, so these two values hold whatever the preset put at offsets
  // 16 and 28. The same order matters in the presets below.
  ascr_param_put(e, 16, 198.0f);
  ascr_param_put<uint16_t>(e, 28, 180);
}
void preset_b(EffectInstance* e) {
  ascr_shaft_preset(e, 0x20, 500);
  ascr_param_put<uint16_t>(e, 2, 200);
  ascr_param_put(e, 16, 208.0f);
}
void preset_d(EffectInstance* e) {
  ascr_flash_preset(e, 4, 8);
  ascr_param_put(e, 4, 198.0f);
  ascr_param_put(e, 8, 39.6f);
}
void preset_owned(EffectInstance* e, GameObject* owner) {
  e->depth_bias = -20;
  e->owner = owner;
  ascr_param_put<uint16_t>(e, 2, 116);
  ascr_param_put(e, 12, 40.0f);
  ascr_param_put<uint32_t>(e, 16, 0);
}

void made(uint32_t id, void (*preset)(EffectInstance*)) {
  if (EffectInstance* e = event_effect(id)) preset(e);
}

// One for the player and, when event slot 1 holds an actor, one for it.
void for_player_and_slot1(uint32_t id, bool preset) {
  GameObject* owners[] = {&game_player(), ascr_event_slot(1)};
  for (GameObject* owner : owners) {
    // Skipping with continue rather than returning keeps the two owners independent: a failed
    // create for the player still leaves slot 1's actor its own effect.
    if (!owner) continue;
    EffectInstance* e = event_effect(id);
    if (!e) continue;
    if (preset)
      preset_owned(e, owner);
    else
      e->owner = owner;
  }
}

void step_flash() { made(0x0e1f0000, preset_d); }
void step_pillars() {
  made(0x0b1f0002, preset_a);
  made(0x151f0030, preset_b);
}
void step_rings() {
  constexpr AscrRingValues kRings = {-50, 208.0f, 172, 328, 1};
  // The four rings share one set of values and differ only by the index n, 0 to 3, given to the
  // preset.
  for (uint32_t n = 0; n < kPathRings; ++n)
    if (EffectInstance* e = event_effect(0x041f0030)) ascr_ring_preset(e, n, kRings);
}
void step_glows() { for_player_and_slot1(0x0d1f0002, true); }
void step_bursts() { for_player_and_slot1(0x0c1f0005, false); }

struct TimedStep {
  uint16_t frame;
  void (*run)();
};
// Keep the frames ascending: the controller looks only at the next entry, so one placed after a
// later frame would wait for that frame too.
constexpr TimedStep kSteps[] = {
    {440, step_flash}, {470, step_pillars}, {500, step_rings}, {680, step_glows}, {684, step_bursts},
};

}  // namespace

// Here state->step is the table index plus one, with 0 for a controller not yet started. At most
// one entry runs per call, so if the frame jumped from 430 to 690, the five entries would run over
// five successive calls. After the last one step is 6, n is 5, and the size test ends the work.
void E300A_EFFECT_CONTROL(ControllerState* state) {
  if (state->step == 0) state->step = 1;
  const uint32_t n = state->step - 1u;
  if (n >= std::size(kSteps) || progress().event_frame < kSteps[n].frame) return;
  kSteps[n].run();
  ++state->step;
}

void E300A_UNIT_CONTROL(ControllerState*) {
  // Frames are matched exactly, so a switch happens only if the controller is called on that very
  // frame; nothing catches up later. Group 2, for instance, is hidden from 361 until 941, and
  // group 5 from 941 until 1091.
  switch (progress().event_frame) {
    case 1:
      ascr_stage_part_flag(1, 0, kPartMark);
      ascr_stage_part_flag(1, 1, kPartMark);
      ascr_stage_group_show(1, true);
      break;
    case 361:
      ascr_stage_group_show(2, false);
      break;
    case 941:
      ascr_stage_group_show(2, true);
      ascr_stage_group_show(3, false);
      ascr_stage_group_show(4, true);
      ascr_stage_group_show(5, false);
      break;
    case 1091:
      ascr_stage_group_show(5, true);
      break;
    case 2916:
      ascr_stage_group_show(3, true);
      ascr_stage_group_show(4, false);
      break;
    // Sets all five groups, even those already in the right state, so the final layout does not
    // depend on which earlier cases ran.
    case 5040:
      ascr_stage_part_unflag(1, 0, kPartMark);
      ascr_stage_part_unflag(1, 1, kPartMark);
      ascr_stage_group_show(1, false);
      ascr_stage_group_show(2, true);
      ascr_stage_group_show(3, true);
      ascr_stage_group_show(4, false);
      ascr_stage_group_show(5, true);
      break;
    default:
      break;
  }
}
