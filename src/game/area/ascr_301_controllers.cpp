// The effect sequences of E301B and E301C. Each step waits for its frame and then moves on,
// whether or not its actor or effect was there; every step whose frame has come runs in the
// same call. E301C also switches the water post-effect and writes the fade that its body glows
// follow.
#include <iterator>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/area/ascr_301_fx.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage3a.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/effect2/fx31.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/screenfx/screenfx_services.h"

namespace {

constexpr uint32_t kEventEffects = 2;
constexpr uint8_t kPlayerClass = 0, kPlayerKind = 1;
constexpr uint32_t kArmPart = 19, kMaskPart = 184;
constexpr int32_t kWater = 18;

// Lookup used by water(); ascr_301_set_module_find can replace it, and passing null there restores
// the default.
Ascr301ModuleFind g_find = screfc_find_module;

bool skipped() { return progress().script_status == 3; }
uint16_t frame() { return progress().event_frame; }
GameObject* player() { return ascr_event_actor_find(&progress(), kPlayerClass, kPlayerKind); }
GameObject* part_of(GameObject* o, uint32_t kind) {
  return o ? part_find(o, kind, kPartKeyAny) : nullptr;
}

void water(uint8_t on) {
  if (ScreenEffectModule* m = g_find(kWater, nullptr)) m->enable = on;
}

void put16(EffectInstance* e, uint32_t at, uint16_t v) { ascr_param_put<uint16_t>(e, at, v); }

// A caller-updated event effect with its update, owned by `owner` (none for null).
EffectInstance* own(uint32_t id, GameObject* owner, EffectRoutine update) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (!e) return nullptr;
  e->update = effect_routine_id(update);
  e->owner = owner;
  // Both positions are set together so the effect does not seem to have moved on its first frame.
  // Without an owner neither is written, and the caller has to place the effect itself.
  if (owner) e->position = e->prev_position = owner->position;
  return e;
}

void described(uint32_t n) {
  if (const EffectDescription* d = ascr_area_description(n)) fx03_spawn_from_desc(d, kEventEffects);
}

// A step: true once it is done and the walk may go on.
using Step = bool (*)(uint16_t frame);

// Runs steps until one returns false, and state->step remembers where to resume. In E301B, if the
// frame jumped from 560 to 600, the steps for 564, 579 and 589 would run in this one call and the
// walk would stop at the one for 622. A step behind a waiting one cannot run, so table order
// matters.
void walk(ControllerState* state, const Step* steps, size_t count) {
  while (state->step < count && steps[state->step](frame())) ++state->step;
}

// ---- E301B.

bool arm_glint(uint16_t f, uint16_t at) {
  if (f < at) return false;
  if (GameObject* part = part_of(player(), kArmPart)) fx07_dispatch_part(part, 0);
  return true;
}
bool points(uint16_t f, uint16_t at, uint8_t row) {
  if (f < at) return false;
  if (GameObject* a = ascr_event_slot(2))
    if (EffectInstance* e = own(kAscr301PointsId, a, ascr_301_fx_update_a)) e->parameters[0] = row;
  return true;
}

// Entry 0 has no work and passes at once, so the first timed entry is step 1.
constexpr Step kSteps301b[] = {
    [](uint16_t) { return true; },
    [](uint16_t f) { return arm_glint(f, 564); },
    [](uint16_t f) { return arm_glint(f, 579); },
    [](uint16_t f) { return arm_glint(f, 589); },
    [](uint16_t f) { return points(f, 622, 0); },
    [](uint16_t f) { return points(f, 631, 1); },
    [](uint16_t f) { return points(f, 640, 2); },
    [](uint16_t f) {
      if (f < 1015) return false;
      described(0);
      return true;
    },
    [](uint16_t f) {
      if (f < 1840) return false;
      if (GameObject* p = player()) {
        for (uint32_t id : {kAscr301RingId, kAscr301TrailId})
          if (EffectInstance* e = own(id, p, ascr_301_fx_update_a)) put16(e, 4, 340);
      }
      return true;
    },
    [](uint16_t f) {
      if (f < 2020) return false;
      if (GameObject* p = player()) {
        fx14_spawn_player_set(p, 25, 216);
        fx14_spawn_player_set(p, 41, 455);
      }
      return true;
    },
    [](uint16_t f) {
      if (f < 2220) return false;
      if (GameObject* p = player()) own(kAscr301ImpactId, p, ascr_301_fx_update_a);
      return true;
    },
};

// ---- E301C.

constexpr Vec4 kFallPoint{1522.99f, 510.66f, 2152.96f, 1};
constexpr uint16_t kShadowFlag = 0x40, kDrawnFlag = 0x02;
constexpr uint8_t kFull = 128;

// The body smoke and glow of an actor (a missing one gets none).
void body_effects(GameObject* a, uint16_t smoke_size, uint16_t glow_size, uint16_t life) {
  if (!a) return;
  const uint32_t ids[] = {kAscr301BodySmokeId, kAscr301BodyGlowId};
  const uint16_t sizes[] = {smoke_size, glow_size};
  for (int k = 0; k < 2; ++k) {
    EffectInstance* e = own(ids[k], a, ascr_301_fx_update_b);
    // The smoke and the glow are independent: if one cannot be created, the other is still set up.
    if (!e) continue;
    e->scale = sizes[k];
    put16(e, 2, 256);
    put16(e, 4, life);
  }
}

// A blend over [from, to] on the actor and on its companion object; done after to - 1.
bool blend(uint16_t f, GameObject* a, GameObject* b, uint32_t flags, uint16_t from, uint16_t to) {
  // Returning false keeps the walk on this step, so the blend is applied again on each call. With
  // from 200 and to 300 it is still unfinished at frame 299 and done at 300, which is also when
  // the next step may first be looked at.
  if (f < from) return false;
  fx31_actor_blend(a, flags, from, to, f);
  fx31_actor_blend(b, flags, from, to, f);
  return f > to - 1;
}

void flash(uint32_t long_fall) {
  if (EffectInstance* e = own(kAscr301FlashId, nullptr, ascr_301_fx_update_b))
    ascr_301_flash_setup(e, int32_t(long_fall));
}

constexpr Step kSteps301c[] = {
    [](uint16_t) {
      // Prepares the actors in slots 3 and 4 and sets the fade to 0 before any body glow that
      // follows it exists.
      for (uint32_t slot : {3u, 4u})
        if (GameObject* a = ascr_event_slot(slot)) a->flags &= uint16_t(~kShadowFlag);
      ascr_301_fade_set(0);
      return true;
    },
    [](uint16_t f) {
      if (f < 129) return false;
      described(1);
      return true;
    },
    [](uint16_t f) {
      if (f < 198) return false;
      body_effects(ascr_event_slot(3), 56, 8, 106);
      return true;
    },
    [](uint16_t f) {
      GameObject* a = ascr_event_slot(3);
      return blend(f, a, part_of(a, kMaskPart), 3, 200, 300);
    },
    [](uint16_t f) {
      if (f < 342) return false;
      GameObject* a = ascr_event_slot(3);
      // Comes after the 200 to 300 blend in the table, so the flag is cleared on the actor and its
      // part only once that blend is done.
      for (GameObject* o : {a, part_of(a, kMaskPart)})
        if (o) o->flags &= uint16_t(~kDrawnFlag);
      return true;
    },
    [](uint16_t f) {
      if (f < 1038) return false;
      body_effects(ascr_event_slot(4), 24, 3, 206);
      return true;
    },
    [](uint16_t f) {
      return blend(f, ascr_event_slot(4), obj_find_numbered(6, 80, 0, 0), 1, 1040, 1240);
    },
    [](uint16_t f) {
      if (f < 1400) return false;
      // Stays on until the last step reaches frame 8324, or until E301C_EFFECT_CONTROL finds the
      // event skipped.
      water(1);
      const uint32_t ids[] = {kAscr301FallId, kAscr301FallBrightId, kAscr301SpreadId};
      const uint16_t lives[] = {200, 200, 460};
      for (int k = 0; k < 3; ++k)
        if (EffectInstance* e = own(ids[k], nullptr, ascr_301_fx_update_b)) {
          // These effects have no owner, so own() left their position unset.
          e->position = e->prev_position = kFallPoint;
          put16(e, 4, lives[k]);
        }
      return true;
    },
    [](uint16_t f) {
      // This step and the next wait for the same frame, so both run in one call: the glows and the
      // flash are created first, then the fade begins.
      if (f < 1702) return false;
      if (GameObject* a = ascr_event_slot(2)) {
        own(kAscr301JointGlowId, a, ascr_301_fx_update_b);
        own(kAscr301JointShadeId, a, ascr_301_fx_update_b);
      }
      // Argument 0 gives a fade-in of 124 frames and a hold of 8. Updated once a frame from 1702,
      // the flash is at its peak around 1826 to 1834, which covers the end of the body blend at
      // 1830.
      flash(0);
      return true;
    },
    [](uint16_t f) {
      if (f < 1702) return false;
      GameObject* a = ascr_event_slot(2);
      const uint8_t fade = fx31_actor_blend_b(a, 0, 1702, 1830, f, kFull);
      ascr_301_fade_set(fade);
      // Once the fade is full, alpha blending is cleared on up to the first three parts. The
      // part_count tests keep a smaller model from being indexed past its end, and a null model is
      // left alone.
      if (fade == kFull && a) {
        Model* m = a->model.get();
        for (uint32_t part = 0; m && part < 3 && part < m->part_count; ++part)
          model_part_clear_alpha_blend(m, part);
        if (m && m->part_count > 1) model_part_set_alpha_ref(m, 1, 64);
      }
      return f > 1829;
    },
    [](uint16_t f) {
      if (f < 8052) return false;
      // Argument 1 gives a fade-in of 12 frames and a fade-out of 240, so the peak is reached
      // around 8064 and hides the start of the fade at 8068.
      flash(1);
      return true;
    },
    // The last step stays: from 8324 on it only keeps the water off.
    [](uint16_t f) {
      if (f < 8068) return false;
      // Frame 8324 satisfies both tests: the last fade value is written and the water goes off in
      // the same call. After that the fade is left as it is.
      if (f <= 8324)
        ascr_301_fade_set(fx31_actor_blend_b(ascr_event_slot(2), 1, 8068, 8324, f, kFull));
      if (f >= 8324) water(0);
      return false;
    },
};

}  // namespace

void ascr_301_set_module_find(Ascr301ModuleFind find) { g_find = find ? find : screfc_find_module; }

void E301B_EFFECT_CONTROL(ControllerState* state) {
  if (skipped()) return;
  walk(state, kSteps301b, std::size(kSteps301b));
}

void E301C_EFFECT_CONTROL(ControllerState* state) {
  // A skip between frames 1400 and 8324 would otherwise leave the water effect on, as the step
  // that turns it off is no longer reached.
  if (skipped()) {
    water(0);
    return;
  }
  walk(state, kSteps301c, std::size(kSteps301c));
}
