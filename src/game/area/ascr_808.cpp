// Area 0x808: the hall of three events, dressed by flags 318 and 323 (effect layer, bloom,
// camera zones, the room's enemy lock). Its last event raises a vortex, fades four event actors
// and a room character out and hands the player over to character 0.
#include <cstring>
#include <iterator>

#include "class/c_task.h"
#include "class/c_vram.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect2/fx31.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagE0Seen = 316, kFlagHallLit = 318, kFlagE1Seen = 323;
constexpr uint32_t kFlagDoorsHeld = 130, kFlagAsked = 3073, kFlagFreed = 1600;
constexpr uint32_t kFlagFreedNow = 3077;
constexpr int32_t kEventFile = 412;
constexpr int32_t kCostumeKind = 0x1c;
constexpr uint32_t kCostumeArea = 1, kCostumeTexture = 0x1c03;
constexpr int32_t kCharmItem = 320;

constexpr AreaEntryPoint kEntries[] = {{2441, 312, 1214, 3092}};
// Positions, numbers and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 166, 0, 0, 1, {}, 0, 1400, 312, 1500},
    {0, 5, 167, 0, 0, 1, {}, 0, 1600, 312, 1500},
    {0, 5, 164, 0, 0, 1, {}, 0, 1100, 312, 1300},
    {0, 5, 164, 0, 1, 1, {}, 0, 1100, 312, 1700},
    {0, 5, 164, 0, 2, 1, {}, 0, 1900, 312, 1300},
    {0, 5, 164, 0, 3, 1, {}, 0, 1900, 312, 1700},
    {0, 5, 69, 0, 0, 0, {}, 0, 2200, 312, 1100},
    {0, 5, 20, 0, 0, 1, {}, 0, 2300, 312, 1400},
    {0, 5, 231, 0, 0, 1, {}, 0, 1000, 312, 1000},
    {0, 5, 238, 0, 0, 1, {}, 0, 1300, 312, 900},
    {-1},
};
constexpr AreaObjectRecord kFreedObjects[] = {{0, 5, 88, 0, 0, 0, {}, 0, 1380, 322, 1270}, {-1}};
constexpr PlacedEffectRecord kPlaced[] = {
    {0x100b0005, 1240, 312.5f, 850, {0, 0, 0, 0, 15, 0, 0, 0, 50}}, {0xff}};

// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x807, 2}, 0, 1, kAccept808Exit807},
    {2, {0, 0}, 0, 1, kAccept808Message0},
    {2, {4, 0}, 0, 2, kAccept8Flag318Clear},
    {2, {4, 0}, 0, 3, kAccept8Flag318Clear},
    {0, {0, 0}, 0, 4, kAccept808E0},
    {1, {0x800, 0}, 0, 5, kAccept8Flag3072Set},
    {0, {1, 0}, 0, 4, kAccept808E1},
    {18, {1, uint16_t(kFlagAsked)}, 0, 4, kAccept808Question},
    {0, {2, 0}, 0, 4, kAccept808E2},
    {2, {2, 0}, 0, 4, kAccept808Message2},
    {2, {3, 0}, 0, 4, kAccept8Flag318Set},
    {13, {0, 0}, 0, 6, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr808Prefetch0}};
constexpr int32_t kNextSet1[] = {706, 931, 406, 481, -1};
constexpr int32_t kNext[] = {706, 406, 481, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE808cEffect, "E808C_EFFECT_CONTROL"},
    {kCtlE808cPlayerChange, "E808C_PLAYER_CHANGE"},
    {},
};

constexpr uint8_t kLayerDark = 0xfe, kLayerLit = 3;

bool flag(uint32_t n) { return game_flag_test(n); }
bool enemy_live() { return obj_first(2) != nullptr; }
bool effects_quiet() { return g_EffectManager.work.accumulator == 0; }
// True from the time flag 323 is set until flag 318 is set. The exit, message 0, the question,
// message 2 and the release of flag 130 all hang on this one span.
bool dark_after_e1() { return !flag(kFlagHallLit) && flag(kFlagE1Seen); }

void player_model_request() {
  ascr_costume_player_file(kCostumeKind, kCostumeArea, kCostumeTexture);
}

}  // namespace

void ascr_808_prefetch_0() { ascr8_next_area_by_set(kNextSet1, kNext); }

void ascr_808_bloom_off() { ascr8_bloom_glare_first_off(); }

void ascr_808_main() {
  // Step 0 does the whole set-up below. Each later pass only polls the two conditions here and
  // returns, so nothing is spawned or installed twice.
  if (g_AreaState.step != 0) {
    // Flag 130 is dropped once no class-2 object is left and the effect accumulator is 0, the same
    // test that admits the question. Testing the enemies alone would release it while effects were
    // still pending.
    if (dark_after_e1() && !enemy_live() && effects_quiet()) game_flag_clear(kFlagDoorsHeld);
    // Both flags are needed: 1600 lasts, while 3077 marks a fresh change and is cleared inside.
    // That clearing makes the spawn, the item removal and the weapon reset run once instead of on
    // each pass.
    if (flag(kFlagFreed) && flag(kFlagFreedNow)) {
      area_spawn_objects(kFreedObjects);
      game_flag_clear(kFlagFreedNow);
      item_remove(2, kCharmItem);
      if (CharacterRecord* c = pl_char_record(2)) c->weapon_level = 0;
    }
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  // Accepting the second event also turns the camera zones off. Repeating it here gives a later
  // entry the same camera state.
  if (flag(kFlagE1Seen)) cam_zones_set_active(&game_record().camera_controller, 0);
  if (!flag(kFlagHallLit)) {
    effect_set_layer_switch(kLayerDark);
  } else {
    effect_set_layer_switch(kLayerLit);
    ascr_808_bloom_off();
  }
  // On a later entry 3077 is no longer the signal, so the lasting flags 1600 and 318 decide
  // whether the freed object stands in the room.
  if (flag(kFlagFreed) && flag(kFlagHallLit)) area_spawn_objects(kFreedObjects);
  effect_spawn_list(kPlaced);
}

// Each event that can still play gets its bit in mask_a and its resources requested. With flag 316
// set and 318 and 323 clear, both later blocks run and add 0x2 and 0x4, so the third event's data
// is asked for on the same visit as the second's.
void ascr_808_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 5, nullptr);
  }
  if (flag(kFlagE0Seen) && !flag(kFlagE1Seen)) {
    p.mask_a |= 0x2;
    player_model_request();
    res_request_by_kind(1, 5, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (flag(kFlagE0Seen) && !flag(kFlagHallLit)) {
    p.mask_a |= 0x4;
    player_model_request();
    res_request_by_kind(1, 5, nullptr);
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(3, 10, nullptr);
    player_model_request();
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Exact opposite of the message 0 test below: in the dark span the exit refuses and the message
// answers instead.
int32_t ascr_808_accept_exit807() { return !dark_after_e1(); }
int32_t ascr_808_accept_message0() { return dark_after_e1(); }
// Accept functions here may act as well as answer. The music flags change after the test, so a
// refused call leaves them alone.
int32_t ascr_808_accept_e0() {
  if (flag(kFlagE0Seen)) return 0;
  bgm_area_flags(0x808, 0x20, 0);
  return 1;
}
// Needs the first event seen and this one not yet seen, which fixes their order. The camera zones
// go off only when the event is really accepted.
int32_t ascr_808_accept_e1() {
  if (!flag(kFlagE0Seen) || flag(kFlagE1Seen)) return 0;
  cam_zones_set_active(&game_record().camera_controller, 0);
  return 1;
}
int32_t ascr_808_accept_question() { return dark_after_e1() && !enemy_live() && effects_quiet(); }
// Flag 323 isn't tested here. The link to it is flag 3073, which is named in the question's
// trigger row, and that question is accepted only in the dark span. Setting emset to 1 belongs to
// acceptance and must stay behind the test.
int32_t ascr_808_accept_e2() {
  if (!flag(kFlagE0Seen) || !flag(kFlagAsked) || flag(kFlagHallLit)) return 0;
  g_AreaState.emset = 1;
  return 1;
}
// Within the dark span this is the opposite of the question's test, so exactly one of the two is
// accepted: the message while enemies or effects remain, the question afterwards.
int32_t ascr_808_accept_message2() { return dark_after_e1() && (enemy_live() || !effects_quiet()); }

// ---- Event E808C.

namespace {

// The vortex runs 40 + 49 + 50 = 139 frames. Started at 1468 it ends near 1607, ten frames after
// the actors' fade finishes at 1597, so a change to one timing needs a look at the other.
constexpr uint16_t kVortexFrame = 1468, kFadeFrom = 1557, kFadeTo = 1597;
constexpr Vec4 kVortexAt = {1143.85f, 312.46f, 1531.92f, 1.0f};

// Copies a value into the raw parameter bytes, whatever the alignment of the offset. The type sets
// the width: the explicit uint16_t in the calls below matters, because a plain 40 would be an int
// and its four bytes would run into the field at offset 4.
template <typename T>
void put(EffectInstance* e, uint32_t at, T v) {
  std::memcpy(e->parameters + at, &v, sizeof v);
}

void vortex() {
  EffectInstance* e = effect_create(kAscr808VortexId, 2);
  // Creation can fail. The controller moves to its next step regardless, so the event then goes on
  // without a vortex and doesn't retry.
  if (!e) return;
  e->position = kVortexAt;
  put<uint16_t>(e, 2, 40);  // frames fading in, held, fading out
  put<uint16_t>(e, 4, 49);
  put<uint16_t>(e, 6, 50);
  put(e, 16, 130.0f);      // radius
  put(e, 20, 200.0f);      // height
  e->parameters[24] = 8;   // sprites per row
  e->parameters[25] = 48;  // twist
  e->parameters[28] = 2;   // no ground disc
}

void lit_hall() {
  effect_set_layer_switch(kLayerLit);
  ascr_808_bloom_off();
}

}  // namespace

void E808C_EFFECT_CONTROL(ControllerState* state) {
  // A skipped event only needs the room's final look. The vortex and the fades are left out, and
  // the step is not touched.
  if (ascr_event_skipped()) {
    lit_hall();
    return;
  }
  const uint16_t frame = progress().event_frame;
  if (state->step == 0) {
    lit_hall();
    state->step = 1;
  }
  // The steps are tested one after another with >=, not ==, so a late or jumping frame counter
  // still reaches each of them, even several in one call.
  if (state->step == 1 && frame >= kVortexFrame) {
    vortex();
    state->step = 2;
  }
  if (state->step == 2 && frame >= kFadeFrom) {
    // Actors are looked up again on each frame and may be absent; a missing one is passed over
    // without holding up the others. The same range and frame go to all of them, so they fade
    // together.
    for (uint32_t slot : {0u, 2u, 4u, 6u})
      if (GameObject* a = event_actor(slot)) fx31_actor_blend(a, 1, kFadeFrom, kFadeTo, frame);
    if (GameObject* o = obj_find_numbered(6, 80, 0, 0))
      fx31_actor_blend(o, 1, kFadeFrom, kFadeTo, frame);
    // Tested after the blends, so the models have been given a frame at or past the end of the
    // range before the controller stops updating them.
    if (frame >= kFadeTo) state->step = 3;
  }
}

void E808C_PLAYER_CHANGE(ControllerState* state) {
  if (state->step != 0) return;
  // Set before the work, so the switch, the refill and the HUD set-up run in one call only.
  state->step = 1;
  CharacterObject& player = game_player();
  // Read before the switch, while the player still has the old character's block. Without a block
  // the weapon kind falls back to 0.
  const CharacterBlock* block = pl_block_of(&player);
  pl_weapon_set_pending(&player, 2, block ? block->weapon_kind : 0, 16);
  pl_character_switch(&player, 0, 16);
  player.flags |= 0x02;  // lit as the blends leave the models
  pl_refill(&player);
  // Comes after the switch and the refill, since the HUD is filled from the player as it stands at
  // this call.
  hud_init_from_player(&hud_state());
}
