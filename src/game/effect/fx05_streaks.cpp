// The streak kinds of family 5: trails from the joint that fall, fade in stages and stain the
// floor.
#include "game/effect/fx05_kinds.h"
#include "game/effect/trail_buffer.h"

namespace fx05 {

namespace {

constexpr uint16_t kManagerMoves = kEffectVisible | kEffectMove | kEffectFirstMove;

uint32_t trail_word(uint32_t n, uint32_t tail_alpha) {
  return 3u | n << 8 | (tail_alpha & 0xff) << 16 | 1u << 24;
}

TrailBuffer* trail_of(const EffectInstance* e) {
  return e->buffer ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
}

// The common end of the set-up: the stage, the start alpha and the trail (none kills).
bool trail_setup(Step& s, uint32_t n, uint32_t tail_alpha) {
  s.f.stage() = 0;
  s.f.alpha0() = alpha(s.e);
  if (!trail_create(s.e, trail_word(n, tail_alpha))) {
    kill(s.e);
    return false;
  }
  return true;
}

void trail_alpha(EffectInstance* e) {
  if (TrailBuffer* t = trail_of(e)) t->tail_alpha = alpha(e);
}

// Moves itself; the trail's points move one place toward its end, the last at the joint and the
// first at the head, and all of them go with the joint.
void carry_trail(Step& s) {
  EffectInstance* e = s.e;
  e->position = plus(e->position, e->velocity);
  e->velocity = plus(e->velocity, e->acceleration);
  TrailBuffer* t = trail_of(e);
  if (!t) return;
  Vec4* p = t->points.get();
  const uint32_t n = t->n;
  for (uint32_t i = n; i > 0; --i) p[i] = p[i - 1];
  t->filled = t->drawn = uint8_t(n);
  const Vec4 joint = s.joint_pos();
  p[n] = joint;
  p[0] = e->position;
  const Vec4 d = minus(joint, e->prev_position);
  for (uint32_t i = 0; i <= n; ++i) p[i] = plus(p[i], d);
  e->prev_position = joint;
  trail_push(e, 0);
}

// Alpha down by `step` while at least `at`, else by 1; at 0 the next state stains the floor.
void streak_fade(Step& s, uint8_t step, uint8_t at) {
  if (!fade(s.e, step, at)) {
    s.state() = 2;
    return;
  }
  fade_stages(s);
  trail_alpha(s.e);
}

void stain_and_die(Step& s, int stains) {
  for (int i = 0; i < stains; ++i) stain(s.e, s.e->position, 0, s.rand);
  kill(s.e);
}

// What tells the three falling streaks apart: their set-up, their growth, their fade and the
// stains they leave.
struct StreakRow {
  void (*setup)(Step& s);
  uint16_t grow;
  uint8_t fade_step, fade_at;
  int stains;
};

// The set-up, the fading state and the staining end; false when the streak is over.
bool streak_states(Step& s, const StreakRow& row) {
  switch (s.state()) {
    case 0:
      setup_defaults(s.e);
      row.setup(s);
      if (killed(s.e)) return false;
      s.state() = 1;
      return true;
    case 1:
      s.e->scale = uint16_t(s.e->scale + row.grow);
      streak_fade(s, row.fade_step, row.fade_at);
      return true;
    default:
      stain_and_die(s, row.stains);
      return false;
  }
}

void streak_setup(Step& s) {
  EffectInstance* e = s.e;
  e->flags |= kEffectVisible;
  colour_with(s, 2, 15);
  e->scale = uint16_t((s.rand.next() & 0x9ff) + 3582);
  take_list(e, 2);
  const float z = (s.rand.r() - 0.5f) * 20;
  e->position = apply(*s.joint, turn_y(Vec4{0, 0, z, 1}, s.yaw_turn()));
  e->prev_position = e->position;
  const Vec4 v{0, -10 * s.rand.r(), 0, 0};
  e->velocity = jitter(turn_y(turn_z(v, HitRollAngles[s.f.roll() & 15]), s.yaw_turn()), s.rand);
  e->acceleration = Vec4{0, -0.75f, 0, 0};
  trail_setup(s, 16, 0x7f);
}

void streak_managed_setup(Step& s) {
  EffectInstance* e = s.e;
  e->flags |= kManagerMoves;
  colour_with(s, 3, 15);
  e->scale = uint16_t((s.rand.next() & 0x6ff) + 2814);
  take_list(e, 2);
  const float y = (s.rand.r() - 0.2f) * 30;
  e->position = hit_frame(*s.joint, Vec4{0, y, -10, 1}, s.f.roll(), e->angle_y);
  e->velocity = rotate(*s.joint, turn_y(Vec4{0, 0, -12 * s.rand.r(), 0}, e->angle_y));
  e->acceleration = Vec4{0, -1, 0, 0};
  trail_setup(s, 22, 0x7f);
}

void streak_side_setup(Step& s) {
  EffectInstance* e = s.e;
  e->flags |= kManagerMoves;
  colour_with(s, 6, 0);
  e->scale = uint16_t((s.rand.next() & 0x6ff) + 2814);
  take_list(e, 2);
  const float x = (s.rand.r() - 0.5f) * 15, y = (s.rand.r() - 0.5f) * 15,
              z = (s.rand.r() - 0.5f) * 15;
  e->position = apply(*s.joint, Vec4{x, y, z, 1});
  e->velocity = turn_y(Vec4{0, 0, 6 * s.rand.r() + 6, 0}, s.yaw_turn());
  e->acceleration = Vec4{-0.05f * e->velocity.x, -1, -0.05f * e->velocity.z, 0};
  trail_setup(s, 16, 0x7f);
}

}  // namespace

void streak(EffectInstance* e) {
  static constexpr StreakRow kRow{streak_setup, 40, 6, 7, 2};
  Step s = step_of(e);
  if (!begin(s, true, true) || !streak_states(s, kRow)) return;
  carry_trail(s);
}

void streak_managed(EffectInstance* e) {
  static constexpr StreakRow kRow{streak_managed_setup, 72, 2, 3, 1};
  Step s = step_of(e);
  if (!begin(s, true, true) || !streak_states(s, kRow)) return;
  // The trail goes with the owner.
  const Vec4 moved = minus(s.owner.position, s.owner.prev_position);
  e->position = plus(e->position, moved);
  if (TrailBuffer* t = trail_of(e)) {
    Vec4* p = t->points.get();
    for (uint32_t i = 1; i <= t->n; ++i) p[i] = plus(p[i], moved);
    p[0] = e->position;
  }
  trail_push(e, 0);
}

void streak_side(EffectInstance* e) {
  static constexpr StreakRow kRow{streak_side_setup, 72, 3, 3, 1};
  Step s = step_of(e);
  if (!begin(s, true, true) || !streak_states(s, kRow)) return;
  Vec4& v = e->velocity;
  const Vec4& a = e->acceleration;
  if (sign_of(v.z) == sign_of(a.z)) v.z -= 2 * a.z;
  if (sign_of(v.x) == sign_of(a.x)) v.x -= 2 * a.x;
  TrailBuffer* t = trail_of(e);
  if (s.f.stage() != 0 || !t) {
    trail_push(e, kTrailShift);
    return;
  }
  // Laid as a line toward the joint until the first fade stage.
  Vec4* p = t->points.get();
  const uint32_t n = t->n;
  const Vec4 d = minus(s.joint_pos(), p[n]);
  for (uint32_t i = n; i > 0; --i) p[i] = plus(p[i - 1], scaled(d, float(i) / float(2 * n)));
  p[0] = e->position;
  trail_push(e, 0);
}

void long_streak(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  if (s.setup()) {
    setup_defaults(e);
    e->flags |= kEffectVisible;
    colour_with(s, 11, 7);
    e->scale = uint16_t((s.rand.next() & 255) + 255);
    take_list(e, 2 + (s.rand.next() & 3));
    e->position = apply(*s.joint, Vec4{0, -5, 12, 1});
    e->prev_position = s.joint_pos();
    const float vx = (s.rand.r() - 0.5f) * 2, vy = 6.5f * s.rand.r(), vz = 10 * s.rand.r();
    e->velocity = rotate(*s.joint, Vec4{vx, vy, vz, 0});
    drag(e, -0.01f, -0.3f);
    if (!trail_setup(s, 24, alpha(e))) return;
    s.state() = 1;
  } else {
    e->scale = uint16_t(e->scale + 143);
    if (alpha(e) < 4) {
      kill(e);
      return;
    }
    set_alpha(e, alpha(e) - 3);
    fade_stages(s);
  }
  if (sign_of(e->velocity.z) * sign_of(e->acceleration.z) < 0)
    e->velocity.z -= 4 * e->acceleration.z;
  carry_trail(s);
}

}  // namespace fx05
