// Area 0x70B: the hall of the special enemy of kind 0x17. Its script follows the enemy's three
// 'E' events in four steps, switching part groups of both stage models as the fight goes; the
// third event waits 60 frozen frames before it starts.
#include <iterator>

#include "class/c_jiggle.h"
#include "class/c_model_ops.h"
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/area/ascr_stage7.h"
#include "game/effect/effect_core.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/special/em17_fx.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

namespace {

// Runs the hall as a step machine: 0 sets up, 1 follows the first event, 2 follows the fight, and
// 3 only keeps the sounds and clears a part flag. Steps move forward on phase flags or on exact
// event frames, with the flags catching a frame that was never seen. Stage part groups, a
// collision row and the enemy's look change along the way. The acceptance functions read the same
// phase flags to decide which event may start, and a controller spawns effects by event frame.
constexpr uint32_t kFlagPhase1 = 331, kFlagPhase2 = 332, kFlagPhase3 = 333;
constexpr uint32_t kFlagMarked = 3075, kFlagAsked = 3073, kFlagExit = 3072, kFlagDoorsHeld = 130;
constexpr uint32_t kFlagReady = 3077, kFlagEnded = 3076;
constexpr int32_t kEventFile = 532;
constexpr uint8_t kEnemyClass = 2, kEnemyKind = 0x17;
constexpr uint8_t kEnderClass = 5, kEnderKind = 199;
constexpr uint8_t kRoutineEnd = 2;
constexpr int32_t kThirdEventWait = 60;
// Compared with the player's z in step 1. Entry 1 at z 2600 is below it and gives item type 4;
// entry 0 at z 4815 gives type 1.
constexpr float kNearWall = 2939.0f;
constexpr uint32_t kItemNear = 4, kItemFar = 1;
constexpr uint32_t kPartNoCull = 0x40;
constexpr uint16_t kEnemyLit = 0x200;

constexpr AreaEntryPoint kEntries[] = {{2000, 1000, 4815, 2048}, {2000, 1000, 2600, 0}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 69, 0, 0, 1, {}, 0, 2000, 1000, 5000},
                                         {0, 6, 50, 0, 0, 1, {}, 0, 2000, 1000, 3600},
                                         {-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x701, 3}, 0, 1, kAccept70bExit701},
    {1, {0x70c, 0}, 0, 2, kAccept70bExit70c},
    {11, {0x70b, 0}, 0, 3, 0},
    {0, {0, 0}, 0, 4, kAccept70bE0},
    {0, {1, 0}, 0, 4, kAccept70bE1},
    {0, {2, 0}, 0, 4, kAccept70bE2},
    {13, {0, 0}, 0, 5, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr70bPrefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE70bcEffectSet, "EFFECT_SET_E70BC"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {2000, 1220, 4850}},
};
// Differs from kOpenRow in the fourth field only. Set-up applies this one, and leaving step 1
// applies the other.
constexpr CollisionGroupRequest kShutRow = {0, 1, {}, 2, {}, {}, {}};
constexpr CollisionGroupRequest kOpenRow = {0, 1, {}, 1, {}, {}, {}};
// The hall's shadow item (ours but for its type, which the script rewrites).
const SceneEffectItem kItems[] = {scene_caster_item(kItemFar, 0), SceneEffectItem{}};
constexpr uint8_t kHookPoints[3 * kHookPointBytes] = {};
constexpr int32_t kSlot0Set3[] = {860, 406, 481, -1};

AscrFreezeWait g_wait;
// The third event's frame-0 work waits for the first step-2 call that sees the event run: the
// event player starts its frame counter at 1.
bool g_event_seen;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }
GameObject* enemy() { return obj_find(kEnemyClass, kEnemyKind, 0); }

// Sends the object to routine 2 with both state counters at 0, so that the routine starts from its
// beginning. No object means no action.
void class5_end() {
  if (GameObject* o = obj_find(kEnderClass, kEnderKind, 0)) {
    o->routine = kRoutineEnd;
    o->state = o->sub_state = 0;
  }
}

// Bit 0x40 of the first part of both stage models.
void parts_no_cull(bool on) {
  for (uint32_t slot = 0; slot < 2; ++slot) {
    StageModel* m = scr_slot_model(slot);
    // A model with no parts has no part 0 to change, so it is passed over like an empty slot.
    if (!m || m->base.part_count == 0) continue;
    ModelPart* p = model_part(&m->base, 0);
    if (!p) continue;
    p->flags = on ? p->flags | kPartNoCull : p->flags & ~kPartNoCull;
  }
}

void enemy_marks() {
  if (GameObject* e = enemy()) {
    em17fx_spawn_a1(e);
    em17fx_spawn_b23(e);
  }
  // Set even when no enemy was found, so step 1 does not try again at the phase change.
  game_flag_set(kFlagMarked);
}

void enemy_lit() {
  GameObject* e = enemy();
  if (!e) return;
  e->flags |= kEnemyLit;
  if (e->model) model_set_palette_bank(e->model.get(), 1);
  jiggle_freeze(e->jiggle.get());
}

// Reached from step 2 by event frame 348 or by flag 332; no step in this file leads back.
void to_step3() {
  g_AreaState.step = 3;
  class5_end();
  enemy_lit();
}

void step1(SceneEffectItem* items) {
  if (items) items[0].type = game_player().position.z < kNearWall ? kItemNear : kItemFar;
  ascr_ambient_keep(kSounds, std::size(kSounds));
  const uint16_t frame = progress().event_frame;
  if (!flag(kFlagPhase1)) {
    // Matches one exact frame. If that frame is never seen, the check of flag 3075 below makes the
    // marks when flag 331 is set.
    if (frame == 490) enemy_marks();
  } else {
    if (!flag(kFlagMarked)) enemy_marks();
    g_AreaState.step = 2;
    for (uint32_t g : {1u, 2u, 5u}) ascr_stage_group_show(g, true);
    for (uint32_t g : {3u, 4u, 6u}) ascr_stage_group_show(g, false);
    // Undoes the shut row from set-up as the hall passes to step 2.
    collision_group_move(&kOpenRow);
  }
  // Stands outside the phase test, so it also runs on the call that moves to step 2.
  if (GameObject* e = enemy()) {
    if (frame == 250) jiggle_freeze(e->jiggle.get());
    if (frame == 670) jiggle_unfreeze(e->jiggle.get());
  }
}

void step2() {
  ascr_ambient_keep(kSounds, std::size(kSounds));
  const uint16_t frame = progress().event_frame;
  if (event_runs()) {
    // Reached if an event runs with flag 332 or 333 already set: groups 1 and 3 are simply shown
    // and 2 hidden, with no frame timing.
    if (flag(kFlagPhase2) || flag(kFlagPhase3)) {
      ascr_stage_group_show(1, true);
      ascr_stage_group_show(3, true);
      ascr_stage_group_show(2, false);
    } else {
      class5_end();
      // The bit is on for frames below 80 and taken off from frame 80.
      parts_no_cull(frame < 80);
      // Makes the group swap once per event run. Testing for frame 0 would not do, as the counter
      // starts at 1.
      if (!g_event_seen) {
        g_event_seen = true;
        ascr_stage_group_show(1, false);
        ascr_stage_group_show(3, false);
        ascr_stage_group_show(2, true);
      }
      // Group 3 comes back in place of group 2, while group 1 stays hidden for the rest of this
      // branch.
      if (frame == 133) {
        ascr_stage_group_show(2, false);
        ascr_stage_group_show(3, true);
      }
      if (frame == 70)
        if (GameObject* e = enemy()) em17fx_spawn_a7(e);
      if (frame == 348) to_step3();
    }
  } else {
    // Arms the one-time swap again for the next event.
    g_event_seen = false;
    // The two models need different groups between events, hence the calls per model: slot 0 shows
    // 1 and 2, slot 1 shows 1 and 3.
    ascr_stage_model_group_show(0, 1, true);
    ascr_stage_model_group_show(0, 2, true);
    ascr_stage_model_group_show(0, 3, false);
    ascr_stage_model_group_show(1, 1, true);
    ascr_stage_model_group_show(1, 3, true);
    ascr_stage_model_group_show(1, 2, false);
  }
  // Catches flag 332 being set without frame 348 having been seen. The step test keeps to_step3
  // from running twice in one call.
  if (g_AreaState.step == 2 && flag(kFlagPhase2) && !flag(kFlagPhase3) && !flag(kFlagEnded))
    to_step3();
}

}  // namespace

void ascr_70b_prefetch_0() { ascr_prefetch_by_set({nullptr, nullptr, nullptr, kSlot0Set3}); }

void ascr_70b_main() {
  // Step 1 rewrites the item type through this pointer, so it must be the same table that set-up
  // passes to scrfx_set_stage_data.
  auto* items = emu::to_ptr<SceneEffectItem>(ascr_console_table(kItems));
  switch (g_AreaState.step) {
    case 0:
      break;
    case 1:
      step1(items);
      return;
    case 2:
      step2();
      return;
    case 3:
      // Step 2 can be left before frame 80 through the flag test, with the bit still on, so it is
      // taken off here.
      parts_no_cull(false);
      ascr_ambient_keep(kSounds, std::size(kSounds));
      return;
    default:
      return;
  }
  ascr_setup_begin();
  // The wait and the event marker outlive a visit, so both are cleared before the triggers can use
  // them.
  ascr_freeze_wait_reset(g_wait);
  g_event_seen = false;
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  area_spawn_kind30(kHookPoints, 3);
  game_flag_set(kFlagDoorsHeld);
  collision_group_move(&kShutRow);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// Each event not yet seen adds its own bit, matching the numbers 0, 1 and 2 in its trigger record.
// With all three flags clear mask_a gains 0x7; with 331 and 332 set it gains only 0x4.
void ascr_70b_event_setup() {
  if (!flag(kFlagPhase1)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(2, 23, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagPhase2)) {
    progress().mask_a |= 0x2;
    res_request_by_kind(2, 23, nullptr);
  }
  if (!flag(kFlagPhase3)) {
    progress().mask_a |= 0x4;
    res_request_by_kind(2, 23, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Shares its condition with the first event, so this exit is refused once flag 331 is set.
int32_t ascr_70b_accept_exit701() { return !flag(kFlagPhase1); }
int32_t ascr_70b_accept_exit70c() { return flag(kFlagExit); }
int32_t ascr_70b_accept_e0() { return !flag(kFlagPhase1); }
int32_t ascr_70b_accept_e1() { return !flag(kFlagPhase2) && flag(kFlagAsked); }
int32_t ascr_70b_accept_e2() {
  const bool ready = !flag(kFlagPhase3) && flag(kFlagPhase2) && flag(kFlagReady) &&
                     g_EffectManager.work.accumulator == 0;
  // The condition is passed on and not tested here, so the helper is called on every query, ready
  // or not, with g_wait carrying its state between calls.
  return ascr_freeze_wait_pass(g_wait, ready, kThirdEventWait);
}

void EFFECT_SET_E70BC(ControllerState* state) {
  constexpr uint32_t kEventEffects = 2;
  const uint16_t frame = progress().event_frame;
  // Outside the step switch, so the music change depends on the frame alone.
  if (frame == 310) ascr_music_switch(256, 743);
  // Both ends are included. A missing description is skipped and the rest still spawn.
  auto spawn = [](uint32_t first, uint32_t last) {
    for (uint32_t n = first; n <= last; ++n)
      if (const EffectDescription* d = ascr_area_description(n))
        fx03_spawn_from_desc(d, kEventEffects);
  };
  switch (state->step) {
    case 0:
      // The first batch therefore starts at frame 395, while the later tests let frames 420 and
      // 428 themselves through.
      if (frame <= 394) return;
      spawn(0, 24);
      break;
    case 1:
      if (frame < 420) return;
      spawn(26, 26);
      break;
    case 2:
      if (frame < 428) return;
      spawn(27, 28);
      break;
    default:
      return;
  }
  // Each call spawns at most one batch, and step 3 falls to the default, so no batch comes twice.
  // As the tests are lower limits, a missed frame only delays a batch.
  ++state->step;
}
