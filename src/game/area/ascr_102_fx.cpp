/*
 * Resolves event actors and joint positions, draws random numbers, wraps the effect spawners and
 * steps through the timed lists the fights are written as. run_steps is the driver: it keeps its
 * place in the controller's step, compares the event frame, gathers the actors a row names and
 * hands them to the row's action, which calls the spawners. The joint helpers fall back to the
 * object's position or the unturned vector when a joint has no matrix. The fast random helpers
 * share one word in g_System, so each draw changes the next.
 */
#include "game/area/ascr_102_fx.h"

#include <cmath>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace a102 {

GameObject* actor(uint32_t slot) {
  return slot < kEventActorSlots ? emu::to_ptr<GameObject>(progress().actor_slots[slot]) : nullptr;
}

// Reads the flags unchecked, so null must be ruled out first, as usable does.
bool removing(const GameObject* object) {
  constexpr uint16_t kBeingRemoved = kObjTakenAway | kObjHidden;
  return object->flags & kBeingRemoved;
}

bool usable(const GameObject* object) { return object && !removing(object); }

namespace {
const Mat4* joint(const GameObject* object, uint32_t k) {
  return object ? model_world_matrix(object->model.get(), k) : nullptr;
}
}  // namespace

Vec4 joint_position(const GameObject* object, uint32_t k) {
  if (const Mat4* m = joint(object, k)) return point(m->row[3].x, m->row[3].y, m->row[3].z);
  return object ? object->position : Vec4{};
}

Vec4 joint_point(const GameObject* object, uint32_t k, const Vec4& p) {
  const Vec4 q{p.x, p.y, p.z, 1.0f};
  if (const Mat4* m = joint(object, k)) {
    Vec4 out;
    Vu0ApplyMatrix(out, *m, q);
    return out;
  }
  const Vec4 base = object ? object->position : Vec4{};
  return point(base.x + p.x, base.y + p.y, base.z + p.z);
}

Vec4 joint_rotation(const GameObject* object, uint32_t k, const Vec4& v) {
  // With w at 0 the matrix turns the vector without adding the joint's translation.
  const Vec4 d{v.x, v.y, v.z, 0.0f};
  if (const Mat4* m = joint(object, k)) {
    Vec4 out;
    Vu0ApplyMatrix(out, *m, d);
    return out;
  }
  return d;
}

Vec4 sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 scaled(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }

Vec4 unit(const Vec4& v) {
  Vec4 out{};
  Vu0NormalizeVector(out, v);  // leaves out untouched (zero) for a zero vector
  return out;
}

float fast_fraction() { return frand_value(frand_step(g_System.fast_random[1])); }
uint32_t fast_bits() { return frand_step(g_System.fast_random[1]) >> 8; }
uint32_t rnd() { return rand_int32(); }

void streak(const Vec4& p, const Vec4& v, uint16_t n) {
  const Vec4 zero{};
  fx08_spawn_script_a(&p, &v, &zero, n);
}

void spark(const Vec4& p, const Vec4* direction, uint8_t count, uint16_t flag) {
  fx08_spawn_script_b(&p, direction, count, flag);
}

void blade(GameObject* a, uint8_t joint_a, uint8_t joint_b, uint16_t frames) {
  fx08_spawn_script_c(a, joint_a, joint_b, frames);
}

void burst(const Vec4& p) {
  constexpr uint32_t kCategory = 2, kColour = 0x7f3080ff, kCounts = 0x02050203;
  constexpr uint32_t kSecondColour = 0x00ff0fff, kAngles = 0, kDrawWord = 0x1000000;
  const float r1 = fast_fraction();
  // The draw still advances the shared word; dropping it would change r3, r4 and the values drawn
  // after them.
  fast_fraction();  // r2: drawn, not used
  const float r3 = fast_fraction();
  const float r4 = fast_fraction();
  const Vec4 drift{-0.1f * r1, -0.5f, -0.1f * r3, 0.0f};
  fx00_spawn_burst(p, drift, kCategory, kColour, kCounts, kSecondColour, kAngles, kDrawWord,
                   10.0f * r4, 10.0f);
}

// The step is the row's index plus one: 0 is not started, and for 20 rows 21 means done, so the
// loop is not entered.
void run_steps(ControllerState* state, const Step* steps, size_t count) {
  if (state->step == 0) state->step = 1;
  while (state->step >= 1 && state->step <= count) {
    const Step& s = steps[state->step - 1];
    if (s.frame != kNoFrame && event_frame() < s.frame) return;
    Actors a{};
    bool empty = false;
    for (uint32_t slot = 0; slot < 4; ++slot) {
      if (!(s.actors & (1u << slot))) continue;
      a.slot[slot] = actor(slot);
      // An empty slot is only noted, for the rule to decide below; an actor being removed holds
      // the step at once under either rule.
      if (!a.slot[slot])
        empty = true;
      else if (removing(a.slot[slot]))
        return;
    }
    if (empty && (s.rule & kWaitEmpty)) return;
    if (!empty && s.action) s.action(a);
    // Reached also when an empty slot dropped the action, so a skipped row is not tried again.
    ++state->step;
    if (!(s.rule & kThenNext)) return;
  }
}

uint16_t event_frame() { return progress().event_frame; }
bool skipped() {
  constexpr uint8_t kSkipped = 3;
  return progress().script_status == kSkipped;
}

}  // namespace a102
