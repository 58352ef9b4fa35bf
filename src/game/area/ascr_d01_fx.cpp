// Area 0xD01's own effect routines: the embers that drift off the second event actor's hand
// toward it, fading in and out, and the glows at that hand with their sprite and quad children
// fading in slowly.
#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/area/ascr_staged.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kEmbersPerCall = 7, kEventEffects = 2;
constexpr uint32_t kHandJoint = 10;
constexpr uint16_t kOwnerLeaving = 0x18;
// The ember's own parameters: target alpha, alpha step, and a cleared word.
constexpr uint32_t kTarget = 0, kStep = 1, kCleared = 8;
constexpr uint32_t kFadeCap = 32;

uint32_t draw() { return frand_step(g_System.fast_random[1]); }
float fraction() { return frand_value(draw()); }
uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
void add3(Vec4& to, const Vec4& v) {
  to.x += v.x;
  to.y += v.y;
  to.z += v.z;
}

uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0x00ffffff) | (a & 0xff) << 24;
}

// The owner, or null when there is none or it is leaving play (then it is dropped).
GameObject* watched_owner(EffectInstance* e) {
  GameObject* o = e->owner.get();
  if (o && (o->flags & kOwnerLeaving)) {
    e->owner = nullptr;
    return nullptr;
  }
  return o;
}

const Mat4* hand(GameObject* o) {
  return o->model ? model_world_matrix(o->model.get(), kHandJoint) : nullptr;
}

void ember_setup(EffectInstance* e, GameObject* owner) {
  e->drawn = 1;
  e->blend = 0;
  e->palette = 0;
  e->draw_kind = 1;
  e->colour = 0x007f7f7f;
  draw();
  e->scale = uint16_t(2 * (draw() >> 8 & 1) + 1);
  e->parameters[kTarget] = uint8_t(64 + (draw() >> 8 & 0x3f));
  e->parameters[kStep] = uint8_t(1 + (draw() >> 8 & 1));
  e->parameters[kCleared] = 0;
  e->rotation = uint16_t(draw() >> 8 & 0xfff);
  e->depth_bias = -50;
  effect_frame_list(e, 10);
  const float radius = fraction() * 50.0f + 25.0f;
  const int32_t angle = int32_t(draw() >> 8 & 0xfff);
  Mat4 turn;
  calc_rot_matrix_z(turn, angle);
  Vec4 start{radius, 0, 0, 1}, target{-5, 0, 0, 1};
  Vu0ApplyMatrix(start, turn, start);
  if (const Mat4* m = hand(owner)) {
    Vu0ApplyMatrix(start, *m, start);
    Vu0ApplyMatrix(target, *m, target);
  }
  target.x += (fraction() - 0.5f) * 5.0f;
  target.y += (fraction() - 0.5f) * 7.0f;
  target.z += (fraction() - 0.5f) * 5.0f;
  e->position = start;
  e->velocity = {(target.x - start.x) * 0.009f, (target.y - start.y) * 0.009f,
                 (target.z - start.z) * 0.009f, 0};
  Vu0ScaleVector3(e->acceleration, e->velocity, -0.0015f);
  e->acceleration.w = 0;
  e->state[0] = 1;
}

// One fade-in call of a glow child around its family's step: the step sees the alpha it would
// have drawn with, the climb keeps its own.
template <void (*Step)(EffectInstance*)>
void fade_in(EffectInstance* e) {
  uint8_t& counter = e->state[3];
  if (counter == 0) set_alpha(e, 0);
  const bool climb = counter == 1;
  counter = uint8_t(counter % 3 + 1);
  uint8_t a = alpha(e);
  if (climb && a < kFadeCap) ++a;
  set_alpha(e, a);
  Step(e);
  set_alpha(e, a);
}

}  // namespace

void ascr_d01_ember_spawn(GameObject* actor) {
  for (uint32_t i = 0; i < kEmbersPerCall; ++i) {
    EffectInstance* e = effect_create(kAscrD01EmberId, kEventEffects);
    if (!e) continue;
    e->owner = actor;
    e->update = effect_routine_id(ascr_d01_ember_main);
  }
}

void ascr_d01_ember_main(EffectInstance* e) {
  if (kind_of(e) == 0) ascr_d01_ember_update(e);
}

void ascr_d01_ember_update(EffectInstance* e) {
  GameObject* owner = watched_owner(e);
  if (!owner || progress().event_frame >= kAscrD01EmbersEnd) {
    end(e);
    return;
  }
  if (e->state[0] == 0) ember_setup(e, owner);
  const uint8_t step = e->parameters[kStep];
  uint8_t a = alpha(e);
  if (e->state[0] == 1) {
    a = uint8_t(a + step);
    if (a >= e->parameters[kTarget]) {
      a = step;
      e->state[0] = 2;
    }
  } else if (a >= step) {
    a = uint8_t(a - step);
  } else if (a == 0) {
    end(e);
    return;
  } else {
    --a;
  }
  set_alpha(e, a);
  add3(e->position, e->velocity);
  add3(e->velocity, e->acceleration);
}

void ascr_d01_glow_main(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0: {
      GameObject* owner = watched_owner(e);
      if (!owner) {
        end(e);
        return;
      }
      if (const Mat4* m = hand(owner)) e->position = m->row[3];
      fx03_emitter_step_event(e);
      return;
    }
    case 1:
      ascr_d01_sprite_fade_in(e);
      return;
    case 2:
      ascr_d01_quad_fade_in(e);
      return;
    default:
      return;
  }
}

void ascr_d01_sprite_fade_in(EffectInstance* e) { fade_in<fx03_sprite_step_event>(e); }
void ascr_d01_quad_fade_in(EffectInstance* e) { fade_in<fx03_quad_step_event>(e); }
