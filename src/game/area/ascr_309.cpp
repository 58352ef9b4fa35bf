// Area 0x309 closes stage 3 with the events E309A-E309D: a fight with a character whose weapon
// parts a controller shows, hides and times, music at a set frame, a burst of described effects
// when the character falls, and the way on to stage 5. Its water is not drawn during events.
#include <cstring>
#include <iterator>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_204_fx.h"
#include "game/part/wpc_em0a.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage3b.h"
#include "game/area/ascr_water_pool.h"
#include "game/camera/camera_controller.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/water.h"

namespace {

// Each event tests its own flag for being unset. B also needs kFlagBReady, C needs kFlagB, and D
// needs kFlagDOpen; kFlagBack and kFlagOn open the exits to 0x203 and 0x500.
constexpr uint32_t kFlagA = 286, kFlagB = 287, kFlagC = 276, kFlagD = 303, kFlagDOpen = 294;
constexpr uint32_t kFlagBReady = 3073, kFlagBack = 3072, kFlagOn = 3074;
constexpr int32_t kEventFile = 391;
constexpr uint32_t kPartFlagMark = 0x40;
// The same class and kind, 2 and 10, that ascr_309_triggers requests for events A and B; event C
// waits until no such object is left.
constexpr uint8_t kGuardClass = 2, kGuardKind = 10;
constexpr int32_t kHolder = 1, kRewardItem = 394;
constexpr uint32_t kCameraSet = 1;

constexpr AreaEntryPoint kEntries[] = {{1276, 249, 822, 0xd2c}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x9a, 0, 0, 1, {0x280}, 0xed8, 1430, 260, 330},
    {0, 5, 0x9a, 0, 0, 1, {0x280}, 0x730, 1426, 260, 416},
    {0, 5, 0x9a, 0, 0, 1, {0x280}, 0xed8, 1354, 260, 284},
    {0, 5, 0x9a, 0, 0, 1, {0x280}, 0xed8, 1350, 260, 1388},
    {0, 5, 0x9a, 0, 0, 1, {0x280}, 0x730, 1426, 260, 1344},
    {-1},
};
// The record's contents belong to the hook-point object; they are not known here.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE309aEffect, "E309A_EFFECT_CONTROL"},   {kCtlE309aTeodrimsWep, "E309A_TEODRIMS_WEP_CTRL"},
    {kCtlE309cEffect, "E309C_EFFECT_CONTROL"},   {kCtlE309bTeodrimsDown, "E309B_TEODRIMS_DOWN"},
    {kCtlE309aOskeldaWep, "E309A_OSKELDA_WEP_CTRL"}, {kCtlE309dPrefetch, "E309D_PREFETCH"},
    {kCtlE309cPrefetch, "E309C_PREFETCH"},       {},
};

constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 0, kAccept309A},
    {0, {1, 0}, 0, 0, kAccept309B},
    {0, {2, 0}, 0, 0, kAccept309C},
    {0, {3, 0}, 0, 0, kAccept309D},
    {1, {0x203, 3}, 0, 0, kAccept309Flag3072},
    {1, {0x500, 0}, 0, 0, kAccept309Flag3074},
    {-1},
};

// The pool the fight stands in; its records are not known here, so one surface is made up
// over the floor of the room.
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(900, 100, 1700, 1500, 250), WaterSurface{}};

// The wait before E309C (reset by the set-up).
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }

// Both the set-up and the later calls of ascr_309_main reach the pool through this, so they work
// on the same surface. The result may be null, and both callers allow for it.
WaterSurface* waters() {
  const uint32_t addr = ascr_console_table(kWaters);
  return addr ? emu::to_ptr<WaterSurface>(addr) : nullptr;
}

// The draw-enable word is the one the set-up sets once the surface's grid is laid out: it is
// given back only to a grid that was laid out, never to one the work heap had no room for.
void water_draw_enable(WaterSurface* s, bool on) {
  // A surface of kind 0 is the empty record that ends the list, so there is nothing to switch.
  if (!s || s->kind == 0) return;
  // Reads as (on && cells != 0) ? 1 : 0. With on true and no cells the word stays 0.
  s->grid.ready = on && s->grid.cells != 0 ? 1 : 0;
}

}  // namespace

// Decides pass 1, where part 1 of model 0 is the one part that gets a 1. Any other pass is
// answered with -1.
int32_t ascr_309_stage_callback(uint32_t pass, uint32_t model, uint32_t part) {
  if (pass != 1) return -1;
  return model == 0 && part == 1 ? 1 : 0;
}

// Step 0 builds the room. Later calls do one thing: they turn the water off while an event runs
// and on again once it has ended.
void ascr_309_main() {
  if (g_AreaState.step != 0) {
    water_draw_enable(waters(), !(state_word_a() & kSAEventRuns));
    return;
  }
  ascr_setup_begin();
  // The wait is kept in a variable that outlives the visit, so a count left from an earlier one
  // must be cleared before ascr_309_accept_c uses it.
  ascr_freeze_wait_reset(g_wait);
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 0), SceneEffectItem{}};
  WaterSurface* list = waters();
  // Without a pool the scene gets 0 for the water list, and the rest of the set-up goes on.
  scrfx_set_stage_data(ascr_console_table(kItems), list ? emu::to_addr(list) : 0,
                       ascr_stage_filter_index(ascr_309_stage_callback));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  area_spawn_kind30(kHookPoint, 1);
  ascr_install_controllers(kControllerList);
  cam_select_data_set(&game_record().camera_controller, kCameraSet);
}

// Prepares each event still open by setting bit n of mask_a for trigger {n, 0}, so D, number 3,
// gets 0x8, and by asking for its resources. A and B both ask for (2, 10), because either may be
// the first one open on entry.
void ascr_309_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagA)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 6, nullptr);
    res_request_by_kind(2, 10, nullptr);
  }
  if (!flag(kFlagB)) {
    p.mask_a |= 0x2;
    res_request_by_kind(2, 10, nullptr);
  }
  if (!flag(kFlagC)) {
    p.mask_a |= 0x4;
    res_request_by_kind(3, 11, nullptr);
  }
  // Unlike the other three, D is prepared only if its opening flag is already set when this runs.
  if (!flag(kFlagD) && flag(kFlagDOpen)) {
    p.mask_a |= 0x8;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_309_accept_a() {
  if (flag(kFlagA)) return 0;
  // The mark stays on this stage part through the event, until E309A_TEODRIMS_WEP_CTRL takes it
  // off at frame 4494.
  ascr_stage_part_flag(0, 1, kPartFlagMark);
  return 1;
}
int32_t ascr_309_accept_b() { return !flag(kFlagB) && flag(kFlagBReady); }

// Conditions that fail leave the wait where it is: the count only runs while the room stays
// cleared.
int32_t ascr_309_accept_c() {
  // The room counts as cleared when B is done, C is not, no object of class 2 and kind 10 is found
  // and no collectable effect is left lying about.
  const bool cleared = !flag(kFlagC) && flag(kFlagB) && !obj_find(kGuardClass, kGuardKind, 0) &&
                       effect_collectable_count() == 0;
  return ascr_freeze_wait_pass(g_wait, cleared);
}

// Accepting adds the reward item at once, one for each call that answers 1. Ask this only when the
// event is really about to start, not as a harmless test.
int32_t ascr_309_accept_d() {
  if (flag(kFlagD) || !flag(kFlagDOpen)) return 0;
  item_add(kHolder, kRewardItem, 1);
  return 1;
}
int32_t ascr_309_accept_flag3072() { return flag(kFlagBack); }
int32_t ascr_309_accept_flag3074() { return flag(kFlagOn); }

// ---- The events' controllers.

namespace {

constexpr uint32_t kEventEffects = 2, kDescribedCategory = 2;
constexpr uint32_t kTrailId = 0x161f0003, kBurstId = 0x181f0230;
// The actors' places differ by event: slot 3 is read during E309A, slot 1 during E309B and E309C.
constexpr uint32_t kFighterSlot = 3, kFallenSlot = 1;
constexpr uint32_t kBladePart = 196, kSheathPart = 197, kGuardPart = 188;
constexpr uint8_t kGuardActorClass = 3, kGuardActorKind = 6;
constexpr uint32_t kE309aFirst = 0, kE309aCount = 4;  // the area's described effects by event
// E309B's numbers follow directly on the four of E309A, which are 0 to 3. Adding effects to the
// first event means moving this start as well.
constexpr uint32_t kE309bFirst = 4;
constexpr AscrTrailForm kE309aTrail = {0x403050, 288, -40, 4.0f, 3.0f, 45, 32};

struct TrailRows {
  Vec4 a, b;
};
// Two pairs of points, one pair for each trail. Both start at z = -50; the first runs to -120 and
// the second to 90.
constexpr TrailRows kTrailRows[2] = {{{0, 0, -50, 1}, {0, 0, -120, 1}},
                                     {{0, 0, -50, 1}, {0, 0, 90, 1}}};

constexpr int32_t kE309cFiles[] = {599, 822, 823, 1226, 600, 406, -1};
constexpr int32_t kE309dFiles[] = {654, 1229, 655, 656, 657, 406, -1};
constexpr uint16_t kPrefetchFrame = 3;

bool skipped() { return progress().script_status == 3; }

void described(uint32_t n) {
  // A number without a description spawns nothing, and the other effects of the burst still
  // appear.
  if (const EffectDescription* d = ascr_area_description(n)) fx03_spawn_from_desc(d, kDescribedCategory);
}

// Gives null when the actor or the part is missing or the part has no model, so callers may pass
// the result of event_actor without testing it.
Model* part_model(GameObject* actor, uint32_t kind) {
  PartObject* part = actor ? part_find(actor, kind, ~0u) : nullptr;
  return part ? part->model.get() : nullptr;
}

void model_shown(GameObject* actor, uint32_t kind, bool shown) {
  Model* m = part_model(actor, kind);
  // A missing model is passed over silently; the frame's other steps still run.
  if (!m) return;
  if (shown)
    m->flags &= ~kModelFlagHidden;
  else
    m->flags |= kModelFlagHidden;
}

}  // namespace

// The shared trail set-up comes first and parameter byte 3 is written after it, so the 1 is what
// remains there.
void ascr_309_trail_preset(EffectInstance* e, GameObject* part, uint8_t side, uint32_t rows) {
  ascr_204_trail_setup(e, part, side, rows, kE309aTrail);
  ascr_param_put<uint8_t>(e, 3, 1);
}

void ascr_309_effect_setup(EffectInstance* e) {
  const uint16_t halves[5] = {30, 50, 20, 30, 10};
  // The five halfwords fill parameter bytes 0 to 9 and the float goes to byte 12; bytes 10 and 11
  // keep what they had.
  std::memcpy(e->parameters, halves, sizeof halves);
  ascr_param_put(e, 12, 18.0f);
}

// Step 0 spawns the described effects from frame 2924, step 1 starts two trails on the blade part
// from frame 4220, and step 2 is the end. Each wait tests for "not yet reached", so a passed frame
// is caught up on the next call.
void E309A_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  const uint16_t frame = progress().event_frame;
  switch (state->step) {
    case 0:
      if (frame < 2924) return;
      for (uint32_t n = 0; n < kE309aCount; ++n) described(kE309aFirst + n);
      state->step = 1;
      return;
    case 1: {
      if (frame < 4220) return;
      GameObject* actor = event_actor(kFighterSlot);
      PartObject* part = actor ? part_find(actor, kBladePart, ~0u) : nullptr;
      // The step is left at 1, so the trails start late instead of not at all if the actor or its
      // blade part appears after frame 4220.
      if (!part) return;
      const uint32_t rows = ascr_console_table(kTrailRows);
      for (uint32_t n = 0; n < std::size(kTrailRows); ++n) {
        EffectInstance* e = effect_create(kTrailId, kEventEffects);
        // Gives up the remaining trails, and the step moves on to 2 regardless, so the creation is
        // tried in one call only.
        if (!e) break;
        // An offset is added to a real table alone; a missing one is passed on as 0.
        ascr_309_trail_preset(e, part, 0, rows ? rows + uint32_t(n * sizeof(TrailRows)) : 0);
      }
      state->step = 2;
      return;
    }
    default:
      return;
  }
}

// Runs also when the event is skipped: the fall's burst belongs to the fight's end either way.
void E309B_TEODRIMS_DOWN(ControllerState* state) {
  // The test comes before the steps, so the burst waits until the actor of slot 1 is there.
  if (!event_actor(kFallenSlot)) return;
  const uint16_t frame = progress().event_frame;
  if (state->step == 0 && frame >= 252) {
    // Spawns descriptions 4, 8 and 9; the second part takes 5, 6, 7 and 10. Together they use 4 to
    // 10 once each.
    for (uint32_t n : {0u, 4u, 5u}) described(kE309bFirst + n);
    state->step = 1;
  }
  // A separate test, not an else: a call that first arrives at frame 258 or later spawns both
  // parts of the burst at once, in order.
  if (state->step == 1 && frame >= 258) {
    for (uint32_t n : {1u, 2u, 3u, 6u}) described(kE309bFirst + n);
    state->step = 2;
  }
}

// Spawns a single effect at the actor's place from frame 1701. While the actor or its model is
// missing the step stays 0 and the next call tries again; once both are there the step becomes 1,
// even if no effect could be created.
void E309C_EFFECT_CONTROL(ControllerState* state) {
  if (skipped() || state->step != 0 || progress().event_frame < 1701) return;
  GameObject* actor = event_actor(kFallenSlot);
  if (!actor || !actor->model) return;
  if (EffectInstance* e = effect_create(kBurstId, kEventEffects)) {
    // Row 3 of the root matrix is its translation, so the effect starts where the model stands.
    e->position = actor->model->root.row[3];
    // Set equal to the position, so the new effect has no movement left over from an earlier
    // place.
    e->prev_position = e->position;
    ascr_309_effect_setup(e);
  }
  state->step = 1;
}

// Works by exact frames and keeps no step: the blade part is hidden at 2903 while the sheath part
// appears, the music is requested at 3000, and the blade part comes back at 4250 and again at
// 4494. A frame that is passed over is not caught up.
void E309A_TEODRIMS_WEP_CTRL(ControllerState*) {
  if (skipped()) return;
  GameObject* actor = event_actor(kFighterSlot);
  switch (progress().event_frame) {
    case 2903:
      model_shown(actor, kBladePart, false);
      model_shown(actor, kSheathPart, true);
      return;
    case 3000:
      se_set_flag30();
      bgm_request(0x100, 0, 151);
      return;
    case 4212:
      // The actor is tested here because the timer call takes it directly; model_shown does that
      // test itself.
      if (actor) wpc5_set_timer(actor, 5);
      return;
    case 4250:
      model_shown(actor, kBladePart, true);
      return;
    case 4494:
      // Takes off the mark that ascr_309_accept_a put on the same stage part when the event was
      // accepted.
      ascr_stage_part_unflag(0, 1, kPartFlagMark);
      model_shown(actor, kBladePart, true);
      if (actor) wpc5_set_timer(actor, 0);
      return;
    default:
      return;
  }
}

// Hides part 0 of the guard part's model on frame 2 and switches itself off on frame 4494, the
// same frame on which E309A_TEODRIMS_WEP_CTRL does its last work.
void E309A_OSKELDA_WEP_CTRL(ControllerState* state) {
  if (skipped()) return;
  const uint16_t frame = progress().event_frame;
  if (frame == 2) {
    // This actor is found by class and kind, 3 and 6, where the other controllers of the room go
    // by event slot.
    GameObject* actor = ascr_event_actor_find(&progress(), kGuardActorClass, kGuardActorKind);
    ascr_model_part_show(part_model(actor, kGuardPart), 0, false);
  } else if (frame == 4494) {
    state->active = 0;
  }
}

// Reads ahead the files for what follows E309C. It differs from E309D_PREFETCH in its list alone;
// both use frame 3, and each list must end with -1.
void E309C_PREFETCH(ControllerState* state) {
  ascr_next_area_read_control(state, kPrefetchFrame, kE309cFiles);
}
void E309D_PREFETCH(ControllerState* state) {
  ascr_next_area_read_control(state, kPrefetchFrame, kE309dFiles);
}
