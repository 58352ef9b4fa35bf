// Area 0x303: a hall of stage 3 with the events E303A, E303B, T303B and T303C, fixed event
// cameras, the player's weapon glowing in T303B and the stage-model groups switched every frame
// by camera zone and the player's depth.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_204_fx.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage3b.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "game/player/pl01_state.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// The accept functions chain these flags: kFlagAsked opens T303C, kFlagT303c opens event B, kFlagB
// opens T303B, and kFlagT303b opens the pick-up and, together with kFlagB, the second message.
constexpr uint32_t kFlagB = 273, kFlagA = 284, kFlagT303b = 456, kFlagT303c = 459;
constexpr uint32_t kFlagAsked = 2561;
constexpr int32_t kHolder = 1;  // the character the hall's items and messages are for
constexpr int32_t kPickupItem = 258, kKeyItem = 386;
constexpr int32_t kEventFile = 762;
constexpr uint8_t kLayerAfterB = 1, kLayerBefore = 0;
constexpr int32_t kGlowWeapon = 17, kOwnLevel = 16;
constexpr uint8_t kGlowWeaponKind = 17;
constexpr uint8_t kEnemyClass = 2, kKeptKind = 38;

// The order counts: the exit trigger of 0x304 leads here with 1 and that of 0x306 with 2, which
// are places in this list.
constexpr AreaEntryPoint kEntries[] = {
    {2643, 771, 4042, 0x968}, {3250, 1488, 2000, 0xc00}, {1000, 1320, 2000, 0x400}};

constexpr float kRowHeight = 1865.17f;
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 5, 0, 0, 1, {}, 0, 1850, kRowHeight, 1250},
    {0, 6, 5, 0, 1, 1, {}, 0, 1850, kRowHeight, 950},
    {0, 6, 5, 0, 1, 1, {}, 0, 2150, kRowHeight, 1250},
    {0, 6, 5, 0, 1, 1, {}, 0, 2150, kRowHeight, 950},
    {0, 6, 0xd, 0, 0, 1, {}, 0, 2000, 1725, 1100},
    {0, 5, 0x80, 0, 0, 1, {0x280}, 0x224, 2218, 1488, 1698},
    {-1},
};
// Spawned on top of kObjects, not in their place, when the set-up finds kFlagA set.
constexpr AreaObjectRecord kAfterA[] = {{0, 6, 5, 0, 1, 1, {}, 0, 2150, 1867, 1249}, {-1}};

constexpr PlacedEffectRecord kPlaced[] = {
    {0x060b0002, 1747.9f, 1606.79f, 2249.85f, {}},
    {0xff, 0, 0, 0, {}},
};

constexpr TriggerView kView = {{2018.5f, 1723.31f, 2159.65f}, 0xed8, 0x482, 0, {}, 430.3f};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE303bCamera, "E303B_CAMERA_CONTROL"},
    {kCtlT303bMotion, "T303B_MOTION_CONTROL"},
    {kCtlE303bEffect, "E303B_EFFECT_CONTROL"},
    {kCtlT303cCamera, "T303C_CAMERA_CONTROL"},
    {kCtlT303dCamera, "T303D_CAMERA_CONTROL"},
    {kCtlT303bEffect, "T303B_EFFECT_CONTROL"},
    {},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x302, 1}, 0, 1, 0},
    {1, {0x304, 0}, 0, 2, 0},
    {1, {0x306, 0}, 0, 3, 0},
    {3, {0x904, 0, uint16_t(kPickupItem), 1}, 0, 0, kAccept303Item},
    {0, {0, 0}, 0, 4, kAccept303A},
    {0, {1, 0}, 0, 0, kAccept303B},
    {5, {1, 0}, 0, 0, kAccept303T303b},
    {5, {2, 0}, 0, 0, kAccept303T303c},
    {2, {0, 1}, 0, 5, kAccept303Msg0},
    {2, {1, 1}, 0, 5, kAccept303Msg1},
    {8, {0, uint16_t(kKeyItem), 0, 0xa01}, 0, 5, kAccept303Check},
    {6, {0x101, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 8, 0},
    {13, {1, 0}, 0, 9, 0},
    {13, {2, 0}, 0, 10, 0},
    {-1},
};

constexpr int32_t kPrefetch0[] = {758, 759, 760, 756, -1};
constexpr int32_t kPrefetch1[] = {349, 601, -1};
constexpr int32_t kPrefetch2[] = {383, 1209, 757, 387, -1};
constexpr AreaExitHookTable kCallbacks = {
    {kAscr303Prefetch0, kAscr303Prefetch1, kAscr303Prefetch2}};

bool flag(uint32_t n) { return game_flag_test(n); }
bool key_held() { return item_count(kHolder, kKeyItem) > 0; }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

void show(uint32_t group, bool shown) { ascr_stage_group_show(group, shown); }

// Groups 2-7 shown (bit g) in camera zones 1-4.
constexpr uint8_t kZoneGroups[] = {
    1 << 2 | 1 << 7,           // zone 1
    1 << 2 | 1 << 5 | 1 << 6,  // zone 2
    1 << 2,                    // zone 3
    1 << 2 | 1 << 5 | 1 << 7,  // zone 4
};
// Both ends are included, so a new group above 7 needs a wider mask type than the bytes of
// kZoneGroups as well as a new bound.
constexpr uint32_t kFirstGroup = 2, kLastGroup = 7;

}  // namespace

void ascr_303_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_303_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_303_prefetch_2() { loader_next_area_read(kPrefetch2); }

// Gives -1 for each pass, model and part, the same answer the callbacks of 0x306 and 0x309 give
// for the passes they do not decide.
int32_t ascr_303_stage_callback(uint32_t, uint32_t, uint32_t) { return -1; }

// Switches the groups in one of two ways: by the player's z in zone 0, by the kZoneGroups mask in
// zones 1-4. It keeps no memory of the last zone, so each call writes the groups again.
void ascr_303_zone_groups() {
  // During an event the groups stay as they are; otherwise this callback could hide groups 3 and 4
  // again after the accept functions of events A and B have shown them.
  if (event_runs()) return;
  const uint8_t zone = cam_current_zone(&game_record().camera_controller);
  if (zone == 0) {
    const float z = game_player().position.z;
    // The z limits overlap, so neighbouring groups are drawn together around each border: 2 and 3
    // between 2889 and 3130, 4 and 5 between 3368 and 3666. At z = 3000 groups 2, 3 and 5 are
    // shown and 4 is hidden.
    show(2, z < 3130);
    show(6, false);
    show(7, false);
    show(3, z > 2889);
    show(4, z > 3368);
    show(5, z < 3666);
    return;
  }
  // The table starts at zone 1 and has four rows. A zone above 4 would read past its end, so it
  // leaves the groups as they were last set.
  if (zone > std::size(kZoneGroups)) return;
  const uint8_t shown = kZoneGroups[zone - 1];
  // Writes both the shown and the hidden groups. Zone 2 has bits 2, 5 and 6 set, so groups 3, 4
  // and 7 are switched off in the same pass.
  for (uint32_t g = kFirstGroup; g <= kLastGroup; ++g) show(g, (shown >> g) & 1);
}

// Step 0 builds the hall once. Calls with any other step do nothing but put the zone callback on
// the game record's list, so the groups are first switched after the set-up call.
void ascr_303_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_303_zone_groups));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  if (flag(kFlagA)) area_spawn_objects(kAfterA);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  effect_spawn_list(kPlaced);
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0,
                       ascr_stage_filter_index(ascr_303_stage_callback));
  // Picks the layer from the saved flag on entry. E303B_EFFECT_CONTROL switches to the same
  // kLayerAfterB while the event plays, so leaving and coming back gives the same picture.
  effect_set_layer_switch(flag(kFlagB) ? kLayerAfterB : kLayerBefore);
}

// Prepares the events still open. Each sets the mask bit of its trigger's first parameter, for
// example {1, 0} of T303B gives 1 << 1 = 0x2, with mask_a for events A and B and mask_b for T303B
// and T303C.
void ascr_303_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagA)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 13, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  // The key item is looked at here, when the triggers are prepared; ascr_303_accept_b tests flags
  // and does not ask for the item again.
  if (!flag(kFlagB) && key_held()) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(4, 13, nullptr);
  }
  if (!flag(kFlagT303b) && key_held()) p.mask_b |= 0x2;
  if (!flag(kFlagT303c) && key_held()) p.mask_b |= 0x4;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Answers 1 to let event A start, and then also shows groups 3 and 4. A refusal comes before any
// change, so asking again after the event has no effect.
int32_t ascr_303_accept_a() {
  if (flag(kFlagA)) return 0;
  show(3, true);
  show(4, true);
  return 1;
}

// Event B waits for T303C. The player's groups and the enemies are changed on the accepting path
// alone, after both flags have been tested.
int32_t ascr_303_accept_b() {
  if (flag(kFlagB) || !flag(kFlagT303c)) return 0;
  show(3, true);
  show(4, true);
  // The hall's enemies leave the event to itself; kind 38 stays.
  for (GameObject* o = obj_first(kEnemyClass); o; o = obj_next()) {
    if (!(o->flags & kObjActive) || o->kind == kKeptKind) continue;
    // The enemy is marked and handed to kRoutineFree instead of being taken off the list here, so
    // the obj_first / obj_next walk goes on over an unchanged list.
    o->flags |= kObjTakenAway;
    o->routine = kRoutineFree;
    // The state words belong to the routine that was just replaced; zeroing them makes the new
    // routine start from its first state.
    o->state = o->sub_state = o->parameter = o->step = 0;
  }
  return 1;
}

// Accepting T303B also dresses the player for it: weapon 17 is requested, the player is made
// passive and the weapon's display is set. T303B_EFFECT_CONTROL later looks for a part of kind 17
// on the player and does nothing without it.
int32_t ascr_303_accept_t303b() {
  if (flag(kFlagT303b) || !flag(kFlagB)) return 0;
  CharacterObject& player = game_player();
  pl_weapon_change_request(&player, kGlowWeapon, kOwnLevel);
  // The kind is written straight into the player's block as well as being requested, so code
  // reading the block sees 17 at once.
  pl_block_of(&player)->weapon_kind = kGlowWeaponKind;
  ascr_player_passive();
  pl_weapon_show(&player, 0);
  return 1;
}

int32_t ascr_303_accept_t303c() { return !flag(kFlagT303c) && flag(kFlagAsked); }
// Offered after T303B, and refused while the holder already has one, so the item cannot be picked
// up twice in a row.
int32_t ascr_303_accept_item() { return flag(kFlagT303b) && item_count(kHolder, kPickupItem) <= 0; }
// Shares the unset kFlagAsked with ascr_303_accept_check but wants the key item missing, where the
// check wants it held; the two therefore cannot both accept.
int32_t ascr_303_accept_msg0() { return !flag(kFlagB) && !flag(kFlagAsked) && !key_held(); }
int32_t ascr_303_accept_msg1() { return flag(kFlagT303b) && flag(kFlagB); }
int32_t ascr_303_accept_check() { return !flag(kFlagAsked) && key_held(); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kE303bNear = {{2000, 1975, 1478}, 0xf11, 0, 0, 430.3f};
constexpr AreaCameraCut kE303bFar = {{1921, 1912, 1393}, 0xf32, 0x174, 0, 430.3f};
// First frame of the far view: frame 99 still uses kE303bNear, frame 100 uses kE303bFar.
constexpr uint16_t kE303bCutFrame = 100;
constexpr AreaCameraCut kT303cView = {{1761.86f, 1865.28f, 1424.98f}, 0xffd, 0xebd, 0, 710.3f};

constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kGlowId = 0x0f1f0002, kTrailId = 0x161f0003;
constexpr uint32_t kGlowPartKind = 17;
constexpr AscrTrailForm kT303bTrail = {0x100e2e, 192, -50, 3.5f, 2.0f, 30, 64};

struct TrailRows {
  Vec4 a, b;
};
// One pair of points for each of the two trails, with w = 1. From the same origin the first
// reaches to z = -40 and the second to z = 100.
constexpr TrailRows kTrailRows[2] = {{{0, 0, 0, 1}, {0, 0, -40, 1}},
                                     {{0, 0, 0, 1}, {0, 0, 100, 1}}};

bool skipped() { return progress().script_status == 3; }

// The player's motions of T303B on their frames: bank, motion | blend frames << 8, flags.
struct MotionCue {
  // Compared for equality, so a cue plays on its own frame and is not made up for later. A code of
  // 0x802 means motion 2 with 8 blend frames; 48 means motion 48 with none.
  uint16_t frame;
  bool to_origin;
  uint32_t bank, code, flags;
};
constexpr MotionCue kMotionCues[] = {
    {1, true, 0, 48, 0x40},       {61, false, 3, 0x800, 0x40},  {207, false, 1, 0x802, 0x40},
    {237, false, 1, 0x803, 0x40}, {256, false, 1, 0x804, 0x40}, {272, false, 1, 0x805, 0x40040},
};
constexpr uint16_t kMotionEnd = 379;

}  // namespace

void ascr_303_trail_setup(EffectInstance* e, GameObject* part, uint32_t rows) {
  ascr_204_trail_setup(e, part, 0, rows, kT303bTrail);
}

void E303B_CAMERA_CONTROL(ControllerState*) {
  ascr_camera_cut(progress().event_frame < kE303bCutFrame ? kE303bNear : kE303bFar);
}

// Both test the step for 0 and never change it: the view is written on every call.
void T303C_CAMERA_CONTROL(ControllerState*) { ascr_camera_cut(kT303cView); }
void T303D_CAMERA_CONTROL(ControllerState* state) { T303C_CAMERA_CONTROL(state); }

// Step 0 switches the layer, step 1 waits for frame 500 and spawns two effect sets, and step 2 has
// nothing left to do. A skipped event stops all of it.
void E303B_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  CharacterObject& player = game_player();
  switch (state->step) {
    case 0:
      effect_set_layer_switch(kLayerAfterB);
      state->step = 1;
      return;
    case 1:
      // Tested as "not yet reached" instead of as an exact frame, so the sets still spawn once if
      // frame 500 itself is passed over.
      if (progress().event_frame < 500) return;
      fx14_spawn_player_set(&player, 70, 60);
      fx14_spawn_player_set(&player, 54, 800);
      state->step = 2;
      return;
    default:
      return;
  }
}

// The switch below knows step 2 alone; steps 0 and 1 belong to ascr_glow_opening, which is given
// the state and holds this function back until it answers true. The trails then start from frame
// 90.
void T303B_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  CharacterObject& player = game_player();
  PartObject* part = part_find(&player, kGlowPartKind, 0);
  // The weapon part may not be there yet. Returning without touching the step lets the next call
  // try again.
  if (!part) return;
  if (!ascr_glow_opening(state, &player, kGlowId, 60, 6)) return;
  switch (state->step) {
    case 2: {
      if (progress().event_frame < 90) return;
      fx07_spawn_glow(&player, 2);
      const uint32_t rows = ascr_console_table(kTrailRows);
      for (uint32_t n = 0; n < std::size(kTrailRows); ++n) {
        EffectInstance* e = effect_create(kTrailId, kEventEffects);
        // With no effect to be had the remaining trails are given up too, and the step still moves
        // to 3, so they are not tried again.
        if (!e) break;
        // The second trail's rows lie one TrailRows further on. A missing table must stay 0;
        // adding the offset to it would give a non-zero address that points at nothing.
        ascr_303_trail_setup(e, part, rows ? rows + uint32_t(n * sizeof(TrailRows)) : 0);
      }
      state->step = 3;
      return;
    }
    default:
      return;
  }
}

// Plays the cue whose frame has come and poses the weapon chain on each call until frame 379,
// where the controller switches itself off before doing anything else.
void T303B_MOTION_CONTROL(ControllerState* state) {
  const uint16_t frame = progress().event_frame;
  if (frame == kMotionEnd) {
    state->active = 0;
    return;
  }
  CharacterObject& player = game_player();
  for (const MotionCue& cue : kMotionCues) {
    if (cue.frame != frame) continue;
    if (cue.to_origin) {
      // The first cue moves the player to the origin and turns the y angle to 0, but keeps the
      // position's own w.
      player.position = Vec4{0, 0, 0, player.position.w};
      player.angles.y = 0;
    }
    ascr_actor_motion(&player, cue.bank, cue.code, cue.flags);
    // Released when a new motion has just been set; the pose after the loop runs on frames without
    // a cue as well.
    pl_weapon_chain_release(&player);
  }
  pl_chain_pose_by_action(&player);
}
