// Area 0x80C: the far end reached from area 0x805. A large set of effects follows the class-5
// kind-159 stage object, an event emitter runs until a set frame of the second event, and the
// effect layer switches with the streamed-audio pacing.
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagE0Seen = 319, kFlagE1Seen = 324;
constexpr int32_t kEventFile = 703;

constexpr AreaEntryPoint kEntries[] = {{4150, 2467, 24780, 0}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
constexpr AscrWaterRecord kWater[] = {{1,
                                       5,
                                       {3450, 2455, 5500},
                                       {4600, 2455, 11500},
                                       16,
                                       46,
                                       0.025f,
                                       -0.0f,
                                       0,
                                       0.9995f,
                                       0.0005f,
                                       0.0005f}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept8Flag319Clear},
    {0, {1, 0}, 0, 1, kAccept80cE1},
    {1, {0x805, 2}, 0, 2, kAccept8Flag3072Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE80caEffectSet, "EFFECT_SET_E80CA"},
    {kCtlE80cbEffectSet, "EFFECT_SET_E80CB"},
    {},
};
constexpr float kSoundReach = 98000;
constexpr AreaAmbientSound kSoundsStart[] = {
    {0x1006080f, 0, false, {}}, {0x1906080f, 1, true, {4120, 2770, 25000}, kSoundReach}};
constexpr AreaAmbientSound kSoundsKeep[] = {
    {0x1006080f, 0, false, {}}, {0x1906080f, 1, true, {4120, 4770, 25000}, kSoundReach}};

constexpr auto kFlashes = ascr8::line<3>(ascr8::flash(4100, 2600, 24600), 60, 150);
constexpr Vec4 kReference = {4150.9f, 2377.9f, 25002.6f, 1.0f};
// The follow list: one sprite, 28 emitters and 60 quads about the object (ours).
constexpr size_t kFollowCount = 89, kFollowEmitters = 28;
// Places the 89 entries by index at compile time. Entry 29, the first quad, lands at x 4100 + 9 *
// 12 = 4208, y 2400 + 2 * 8 = 2416 and z 24950 + 1 * 15 = 24965.
constexpr desc_recipe::Table<kFollowCount> follow_list() {
  desc_recipe::Row rows[kFollowCount]{};
  for (size_t i = 0; i < kFollowCount; ++i) {
    // Index 0 is the sprite, 1 to 28 are emitters and 29 to 88 are quads. follow_children picks
    // the init routine from this number.
    const uint8_t kind = i == 0 ? 0 : (i <= kFollowEmitters ? 1 : 2);
    rows[i] = {4,
               0,
               kind,
               1,
               0x800,
               1,
               0,
               48,
               4100 + float(i % 10) * 12,
               2400 + float(i / 10) * 8,
               24950 + float(i % 7) * 15};
  }
  return desc_recipe::describe_all(rows);
}
constexpr auto kFollowList = follow_list();
// The events' descriptions d0-d3 (ours; d3 is the event emitter).
constexpr desc_recipe::Table<4> kEventList =
    desc_recipe::describe_all({desc_recipe::Row{4, 0, 0, 1, 0x800, 1, 0, 64, 4168, 2550, 24429},
                               desc_recipe::Row{4, 0, 0, 1, 0x800, 1, 0, 64, 4150, 2600, 24700},
                               desc_recipe::Row{4, 0, 1, 1, 0x800, 1, 0, 48, 4150, 2500, 24800},
                               desc_recipe::Row{4, 0, 1, 1, 0x800, 1, 0, 48, 4150, 2467, 24900}});

// The top byte is 3, equal to kFinderKind. That is how the shared update routine tells this effect
// from the children, whose kinds are 0 to 2.
constexpr uint32_t kFollowerId = 0x03ff0000, kFollowerCategory = 0x100001;
constexpr uint8_t kFinderKind = 3;
constexpr uint8_t kPacedLayer = 0xfd;
// Differs from both values the pacing can take, 0 and 1, so the first pass after set-up always
// sets the layer.
constexpr uint8_t kNoPacing = 0xff;
constexpr int32_t kE1Passes = 60;
constexpr Vec4 kD0At = {4168, 2550, 24429, 1.0f};

uint8_t g_last_pacing = kNoPacing;
AscrFreezeWait g_wait{};

// The cache is static because the list's address is handed on by ascr_80c_main and has to outlive
// that call.
WaterSurface* waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWater, uint32_t(std::size(kWater)));
}

const EffectDescription* event_description(size_t n) {
  return ascr8_description(kEventList.d, std::size(kEventList.d), n);
}

// Puts the kind in the top byte, where ascr_80c_follow_update reads it back with id >> 24. A quad
// of kind 2 therefore has an id starting with 0x02ff.
uint32_t child_id(const EffectDescription* d) {
  return uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16 | uint32_t(d->kind) << 24;
}

void follow_children(EffectInstance* e, GameObject* owner) {
  // Asks for entry 0 only and then walks on by pointer, so the whole list is taken as one run of
  // kFollowCount entries.
  const EffectDescription* list = ascr8_description(kFollowList.d, kFollowCount, 0);
  if (!list) return;
  for (size_t i = 0; i < kFollowCount; ++i) {
    const EffectDescription* d = list + i;
    EffectInstance* child = effect_create(child_id(d), e->category);
    // A failed creation costs that one child; the rest of the list is still built.
    if (!child) continue;
    child->update = effect_routine_id(ascr_80c_follow_update);
    child->owner = owner;
    if (d->kind == 0) fx03_init_sprite_placed(child, d);
    if (d->kind == 1) fx03_init_emitter(child, d);
    if (d->kind == 2) fx03_init_quad_placed(child, d);
    // The velocity field serves as a fixed offset from kReference, not as a speed, and is read
    // after the init routine has placed the child. A child at x 4100 stores 4100 - 4150.9 = -50.9;
    // with the owner at x 4200 it is drawn at 4149.1.
    child->velocity = Vec4{child->position.x - kReference.x, child->position.y - kReference.y,
                           child->position.z - kReference.z, child->position.w - kReference.w};
  }
}

}  // namespace

void ascr_80c_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSoundsKeep, std::size(kSoundsKeep));
    const uint8_t paced = (state_word_a() & kSAEventRuns) ? 1 : 0;
    // The layer is switched only when the pacing changes. Setting it on each pass would overwrite
    // the layers that EFFECT_SET_E80CA chooses during its event.
    if (paced != g_last_pacing) effect_set_layer_switch(paced ? kPacedLayer : 0);
    g_last_pacing = paced;
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(waters()), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  g_last_pacing = kNoPacing;
  ascr_freeze_wait_reset(g_wait);
  ascr8_fx11_spawn_all(kFlashes.d, std::size(kFlashes.d), 0);
  // Creates just the finder. It waits for the stage object to exist and then makes the 89 children
  // itself, so set-up needn't have the object ready.
  if (EffectInstance* e = effect_create(kFollowerId, kFollowerCategory))
    e->update = effect_routine_id(ascr_80c_follow_update);
  ascr_ambient_start(kSoundsStart, std::size(kSoundsStart));
  ascr_install_controllers(kControllerList);
}

void ascr_80c_event_setup() {
  ProgressRecord& p = progress();
  // The two tests are independent: with neither flag set, mask_a gains both 0x1 and 0x2 and the
  // resources of both events are requested.
  if (!game_flag_test(kFlagE0Seen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(2, 4, nullptr);
  }
  if (!game_flag_test(kFlagE1Seen)) {
    p.mask_a |= 0x2;
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_80c_accept_e1() {
  // Enemies left in the set or a non-zero effect accumulator refuse the event before the freeze
  // wait is called, so its 60 passes are not used up during a fight.
  if (game_flag_test(kFlagE1Seen) || enemy_set_count_left() != 0 ||
      g_EffectManager.work.accumulator != 0)
    return 0;
  return ascr_freeze_wait_pass(g_wait, true, kE1Passes);
}

// One routine with two roles: the kind-3 finder, which makes the children and then ends, and the
// children themselves, which follow their owner and step by kind.
void ascr_80c_follow_update(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kFinderKind) {
    if (e->state[0] == 0) {
      GameObject* owner = obj_find_numbered(5, 159, 0, 0);
      // The object isn't there yet. state[0] stays 0, so the search is repeated on the next
      // update.
      if (!owner) return;
      e->flags = 0;
      follow_children(e, owner);
      e->state[0] = 1;
    }
    // Reached once the children exist. The finder has no further work and marks itself for
    // removal.
    e->flags |= kEffectKillAfter;
    return;
  }
  if (kind > 2) return;
  GameObject* owner = e->owner.get();
  // The children don't outlive the object they follow, and hiding it is enough to end them. They
  // are marked for removal, not paused, so showing the object again doesn't bring them back.
  if (!owner || (owner->flags & (kObjTakenAway | kObjHidden))) {
    e->flags |= kEffectKillAfter;
    return;
  }
  const Vec4& at = owner->position;
  // Worked out anew from the owner and the stored offset on each update, so no error builds up.
  // Only the owner's position is used; turning it doesn't swing the children round.
  e->position =
      Vec4{at.x + e->velocity.x, at.y + e->velocity.y, at.z + e->velocity.z, at.w + e->velocity.w};
  if (kind == 0) fx03_sprite_step_placed(e);
  if (kind == 1) fx03_emitter_step_placed(e);
  if (kind == 2) {
    // Cleared before each step, so fx03_quad_step_placed doesn't see a value left by the update
    // before.
    e->state[1] = 0;
    fx03_quad_step_placed(e);
  }
}

void ascr_80c_emitter_update(EffectInstance* e) {
  if (uint8_t(e->id >> 24) != 0) return;
  const ProgressRecord& p = progress();
  // From frame 1050 of the event with kind 0 and letter 1, the emitter is no longer stepped. It is
  // left in place, not marked for removal.
  if (p.event_kind == 0 && p.event_letter == 1 && p.event_frame >= 1050) return;
  fx03_emitter_step_event(e);
}

void EFFECT_SET_E80CA(ControllerState* state) {
  ProgressRecord& p = progress();
  if (ascr_event_over()) {
    ascr_actor_motion(ascr_event_actor_find(&p, 2, 4), 0, 24, 0x40);
    // This actor has the same class 5 and kind 159 as the object the followers look for. Its
    // current motion is cleared, while the other actor is given a new one.
    if (GameObject* a = ascr_event_actor_find(&p, 5, 159)) a->motion_links.motion_current = nullptr;
  }
  // With script status 3 the remaining steps are dropped and the layer goes straight back to 0, so
  // none of the event's own layers is left behind.
  if (p.script_status == 3) {
    effect_set_layer_switch(0);
    return;
  }
  if (state->step == 0) {
    if (const EffectDescription* d3 = event_description(3)) {
      // The kind is left out of this id although the description is an emitter of kind 1:
      // ascr_80c_emitter_update does nothing unless the top byte is 0. Using child_id here would
      // stop the emitter.
      const uint32_t id = uint32_t(d3->bank) | uint32_t(d3->entry) << 8 | 0xffu << 16;
      if (EffectInstance* e = effect_create(id, 1)) {
        fx03_init_emitter(e, d3);
        e->update = effect_routine_id(ascr_80c_emitter_update);
      }
    }
    effect_set_layer_switch(2);
    state->step = 1;
  }
  if (state->step == 1 && p.event_frame >= 3567) {
    if (const EffectDescription* d0 = event_description(0))
      if (EffectInstance* e = fx03_spawn_from_desc(d0, 2)) e->position = kD0At;
    // The step advances even if the description or the effect is missing, so a failed spawn isn't
    // tried again on each frame.
    state->step = 2;
  }
  if (state->step == 2 && p.event_frame >= 3958) {
    effect_set_layer_switch(kPacedLayer);
    state->step = 3;
  }
}

void EFFECT_SET_E80CB(ControllerState* state) {
  static constexpr int32_t kNextFiles[] = {704, 701, 406, -1};
  if (state->step == 0) {
    // The file list is read at the controller's first call, well before the two effects at frame
    // 1093, and once only because the step moves on.
    loader_next_area_read(kNextFiles);
    state->step = 1;
  }
  if (state->step == 1 && progress().event_frame >= 1093) {
    for (size_t n : {1u, 2u})
      if (const EffectDescription* d = event_description(n)) fx03_spawn_from_desc(d, 2);
    state->step = 2;
  }
}
