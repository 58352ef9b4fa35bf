// Area 0x204: a small room with a row of placed flames and the 'T' event T204A, in which the
// player's weapon takes up a glow and trails.
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {{500, 105, 830, 0x800}};
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x3b, 0, 0, 1, {}, 0, 500, 252, 149}, {-1}};

constexpr uint32_t kFlame = 0x040b0021;
constexpr float kRowHeight = 270.95f;
constexpr PlacedEffectRecord kPlaced[] = {
    {kFlame, 686.12f, 339.36f, 346.42f, {0, 0, 0, 0, 0, 0, 0, 0, 0x60}},
    {kFlame, 313.81f, 339.36f, 346.42f, {0, 0, 0, 0, 0, 0, 0, 0, 0x60}},
    {kFlame, 156.3f, kRowHeight, 162.01f, {}},
    {kFlame, 166.48f, kRowHeight, 191.5f, {}},
    {kFlame, 160.84f, kRowHeight, 306.89f, {}},
    {kFlame, 157.3f, kRowHeight, 420.66f, {}},
    {kFlame, 164.23f, kRowHeight, 446.64f, {}},
    {kFlame, 159.35f, kRowHeight, 548.45f, {}},
    {kFlame, 159.54f, kRowHeight, 591.59f, {}},
    {kFlame, 167.61f, kRowHeight, 771.94f, {}},
    {kFlame, 156.71f, kRowHeight, 803.25f, {}},
    {kFlame, 835.6f, kRowHeight, 779.94f, {}},
    {kFlame, 835.6f, kRowHeight, 615.13f, {}},
    {kFlame, 839.53f, kRowHeight, 587.18f, {}},
    {kFlame, 834.4f, kRowHeight, 449.26f, {}},
    {kFlame, 838.01f, kRowHeight, 330.94f, {}},
    {kFlame, 839.89f, kRowHeight, 301.66f, {}},
    {kFlame, 835.66f, kRowHeight, 178.18f, {}},
    {0xff, 0, 0, 0, {}},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT204aCamera, "T204A_CAMERA_CONTROL"},
    {kCtlT204aEffect, "T204A_EFFECT_CONTROL"},
    {},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x203, 2}, 0, 1, 0},
    {3, {0x903, 0, 241, 1}, 0, 0, kAccept204Item},
    {5, {0, 0}, 0, 0, kAccept204T204a},
    {2, {0, 0}, 0, 2, kAccept204Msg0},
    {2, {1, 0}, 0, 2, kAccept204Msg1},
    {2, {2, 2}, 0, 2, 0},
    {-1},
};

constexpr uint32_t kFlagGlowSeen = 452, kFlagAsked = 3072;
constexpr int32_t kItem = 241;
constexpr int32_t kEventFile = 820;
constexpr uint16_t kPreroll = 120;
constexpr uint8_t kLayerAfter = 253, kLayerBefore = 254;
constexpr int32_t kGlowWeapon = 1, kOwnLevel = 16;
constexpr uint8_t kGlowWeaponKind = 1;

bool flag(uint32_t n) { return game_flag_test(n); }

void camera_zones_off() {
  if (CameraController* c = cam_game_controller()) cam_zones_set_active(c, 0);
}

}  // namespace

// Offered once flag 452 is set, and just while the current character's count of item 241 is zero,
// so it is refused to one who already holds it.
int32_t ascr_204_accept_item() { return flag(kFlagGlowSeen) && item_count(game_player().kind, kItem) <= 0; }
int32_t ascr_204_accept_msg0() { return flag(kFlagGlowSeen); }
// Accepting also sets flag 3072, which ascr_204_accept_t204a requires, so this trigger prepares
// the event. Once 452 is set it refuses and ascr_204_accept_msg0 accepts in its place.
int32_t ascr_204_accept_msg1() {
  if (flag(kFlagGlowSeen)) return 0;
  game_flag_set(kFlagAsked);
  return 1;
}
// The tests come first because everything after them changes the game: camera zones, weapon,
// passive state and weapon display. A refusal must leave the player as he was.
int32_t ascr_204_accept_t204a() {
  if (flag(kFlagGlowSeen) || !flag(kFlagAsked)) return 0;
  camera_zones_off();
  CharacterObject& player = game_player();
  pl_weapon_change_request(&player, kGlowWeapon, kOwnLevel);
  pl_block_of(&player)->weapon_kind = kGlowWeaponKind;
  ascr_player_passive();
  pl_weapon_show(&player, 0);
  return 1;
}

void ascr_204_triggers() {
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_204_main() {
  if (g_AreaState.step != 0) {
    // The modes-13/14 bit follows the event bit.
    uint32_t& mode = state_word_a();
    // The other bits of the word are kept. Done on each later call, the copy also clears the bit
    // again when the event bit drops.
    mode = (mode & kSAEventRuns) ? (mode | kSAModes1314) : (mode & ~kSAModes1314);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  effect_set_preroll_steps(kPreroll);
  effect_spawn_list(kPlaced);
  // ascr_204_accept_t204a switches the zones off for the event; a fresh visit with flag 452 set
  // has to do it again here.
  if (flag(kFlagGlowSeen)) camera_zones_off();
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), scene_caster_item(8, 0),
                                           SceneEffectItem{}};
  // The surface records are not known; the list holds only its end.
  static const uint32_t kWaters[] = {0};
  scrfx_set_stage_data(ascr_console_table(kItems), ascr_console_table(kWaters), 0);
  effect_set_layer_switch(flag(kFlagGlowSeen) ? kLayerAfter : kLayerBefore);
}

// ---- The event's controllers.

namespace {

constexpr AreaCameraCut kCut = {{500, 450, 625}, 0xe29, 0, 0, 430.3f};
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kGlowId = 0x0f1f0002, kTrailId = 0x161f0003;
constexpr uint32_t kWeaponPartKind = 1;

// Two points (x, y, z, 1) each in the part's space: two trails on each weapon part.
struct TrailRows {
  Vec4 a, b;
};
// Indexed [side][n], the order in which trails() computes its offsets; changing the dimensions
// here means changing side * 2 + n there.
constexpr TrailRows kTrailRows[2][2] = {
    {{{-6, 0, 0, 1}, {-6, 0, -30, 1}}, {{-6, 0, 0, 1}, {12, 0, 90, 1}}},
    {{{6, 0, 0, 1}, {6, 0, -30, 1}}, {{6, 0, 0, 1}, {-10, 0, 70, 1}}},
};

struct RowScript {
  uint16_t frame;
  bool part0, part1;
  int16_t hold;
};
// Steps 3-7.
constexpr RowScript kRowScripts[] = {
    {224, false, true, 6}, {236, true, false, 8}, {254, false, true, 10},
    {280, true, false, 10}, {314, true, true, 18},
};

// Makes up to four effects, two for each side. The first failed creation ends the whole set, and
// the caller moves to step 3 regardless.
void trails(GameObject* const parts[2]) {
  const uint32_t rows = ascr_console_table(kTrailRows);
  for (uint8_t side = 0; side < 2; ++side) {
    for (uint32_t n = 0; n < 2; ++n) {
      EffectInstance* e = effect_create(kTrailId, kEventEffects);
      if (!e) return;
      // Side 1, n 1 gives record 3, so the offset is three TrailRows. A zero table address stays
      // zero instead of becoming a small false address.
      const uint32_t at = rows ? rows + uint32_t((side * 2 + n) * sizeof(TrailRows)) : 0;
      ascr_204_trail_setup(e, parts[side], side, at, kT204aTrail);
    }
  }
}

}  // namespace

void T204A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kCut); }

// Steps 0 and 1 run in ascr_glow_opening, step 2 starts the glow and trails from frame 95, steps 3
// to 7 walk kRowScripts and step 8 is idle. At most one step is taken per call, so a late call
// catches up one row at a time.
void T204A_EFFECT_CONTROL(ControllerState* state) {
  // The layer must reach its after state even if status 3 arrives before step 0 has run, so it is
  // set here separately.
  if (progress().script_status == 3) {
    effect_set_layer_switch(kLayerAfter);
    return;
  }
  CharacterObject& player = game_player();
  GameObject* const parts[2] = {part_find(&player, kWeaponPartKind, 0),
                                part_find(&player, kWeaponPartKind, 1)};
  // With a weapon part missing the step stays put, and the work resumes on a later call that finds
  // both.
  if (!parts[0] || !parts[1]) return;
  const uint16_t frame = progress().event_frame;
  // Has to precede ascr_glow_opening, which moves step 0 on to 1 in this same call.
  if (state->step == 0) effect_set_layer_switch(kLayerAfter);
  if (!ascr_glow_opening(state, &player, kGlowId, 65, 3)) return;
  switch (state->step) {
    case 2:
      if (frame < 95) return;
      fx07_spawn_glow(&player, 2);
      trails(parts);
      state->step = 3;
      return;
    default:
      break;
  }
  // Step 3 gives row 0 and step 7 row 4; step 8 gives 5, equal to the table size, and returns.
  // Being unsigned, a step under 3 would wrap to a huge index and be turned away too.
  const uint32_t n = state->step - 3u;
  if (n >= std::size(kRowScripts) || frame < kRowScripts[n].frame) return;
  const RowScript& r = kRowScripts[n];
  if (r.part0) fx07_spawn_row_script(parts[0], 0, 0, 1, r.hold);
  if (r.part1) fx07_spawn_row_script(parts[1], 0, 0, 1, r.hold);
  ++state->step;
}
