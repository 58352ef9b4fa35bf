// The sprite kinds of family 5: sprays, drops, burst sprites and puffs.
#include "class/c_model.h"
#include "game/effect/fx05_kinds.h"

namespace fx05 {

namespace {

// Sets up and steps the sprites of family 5, one function a kind. Apart from the two puffs, a kind
// calls begin first and returns at once if the owner or a needed joint is gone. The state then
// selects set-up, growth, waiting or fading. Set-up draws its values one after another from
// s.rand, so adding, dropping or swapping a draw changes the values after it. Kinds given
// kManagerMoves leave the plain motion to the flags, while carried_drop and drops_52 add their
// velocity to the position themselves.
constexpr uint16_t kManagerMoves = kEffectVisible | kEffectMove | kEffectFirstMove;

// Spreads a draw evenly about zero: with size 20, a draw of 0.75 gives 5 and one of 0.5 gives 0.
float centred(Rand& r, float size) { return (r.r() - 0.5f) * size; }

// The list of the spray sprites: 6 + (v & 3) + (v & 1) of a draw after a discarded one.
void spray_list(Step& s) {
  s.rand.next();
  const uint32_t v = s.rand.next();
  // The low bit counts twice, so v & 3 of 0, 1, 2 and 3 gives lists 6, 8, 8 and 10; 7 and 9 never
  // come up.
  take_list(s.e, 6 + (v & 3) + (v & 1));
}

void sprite_defaults(Step& s, uint16_t flags) {
  setup_defaults(s.e);
  s.e->flags |= flags;
  s.e->draw_kind = 1;
}

}  // namespace

void spray(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  switch (s.state()) {
    case 0: {
      sprite_defaults(s, kManagerMoves);
      colour_with(s, 0, 7);
      e->scale = uint16_t((s.rand.next() & 31) + 175);
      take_list(e, 19);
      // Declarators are evaluated in order, which fixes x as the earlier draw. Draws written as
      // function arguments would have no fixed order.
      const float x = centred(s.rand, 20), y = centred(s.rand, 30);
      e->position = hit_frame(*s.joint, Vec4{x, y, 10, 1}, f.roll(), e->angle_y);
      e->prev_position = e->position;
      const float vx = centred(s.rand, 2), vy = centred(s.rand, 3.5f), vz = s.rand.r() * 2;
      e->velocity = turn_y(rotate(*s.joint, Vec4{vx, vy, vz, 0}), e->angle_y);
      // Must follow the velocity, since the second value is taken from its y.
      drag(e, -0.01f, -0.01f * e->velocity.y);
      f.set_timer(32);
      s.state() = 1;
      break;
    }
    case 1:
      // Runs for 32 updates from the timer set above. The scale gains 32 x 7 = 224, and the 0.97
      // factor alone brings the velocity down to about 38 percent.
      f.set_timer(f.timer() - 1);
      e->scale = uint16_t(e->scale + 7);
      e->velocity = scaled(e->velocity, 0.97f);
      e->acceleration = scaled(e->acceleration, 0.97f);
      if (f.timer() == 0) {
        // Holds the sprite at full size for 1 to 16 updates before the fade begins.
        f.set_timer((s.rand.next() & 15) + 1);
        s.state() = 2;
      }
      break;
    case 2:
      f.set_timer(f.timer() - 1);
      if (f.timer() <= 0) s.state() = 3;
      break;
    default:
      if (fade_out_one(e)) kill(e);
      break;
  }
}

void follow_drop(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  if (s.setup()) {
    sprite_defaults(s, kManagerMoves);
    colour_with(s, 4, 0);
    e->scale = uint16_t((s.rand.next() & 2) + 2);
    take_list(e, 6 + 2 * (s.rand.next() & 1));
    e->position = apply(*s.joint, Vec4{0, -5, 10, 1});
    const float vx = centred(s.rand, 2), vy = 2 * s.rand.r(), vz = 4.5f * s.rand.r();
    e->velocity = rotate(*s.joint, Vec4{vx, vy, vz, 0});
    drag(e, -0.01f, -0.1f - s.rand.r());
    // Holds the joint's position, not the sprite's own, because the later updates measure the
    // joint's motion from it.
    e->prev_position = s.joint_pos();
    s.state() = 1;
    return;
  }
  e->scale = uint16_t(e->scale + (s.rand.next() & 15));
  // Tested before the subtraction so that alpha can't pass below zero: 7 goes to 5, 3 and 1, and
  // the next update kills.
  if (alpha(e) <= 2) {
    kill(e);
    return;
  }
  set_alpha(e, alpha(e) - 2);
  // Drawn three quarters of the way back toward the joint each frame.
  e->position = minus(e->position, scaled(minus(e->prev_position, s.joint_pos()), 0.75f));
  // Stored only after the step above has read the old value. That step adds three quarters of the
  // joint's displacement, so a joint that is 8 units from the stored point shifts the sprite by 6.
  e->prev_position = s.joint_pos();
}

void spray_timer(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, false)) return;
  // The first update only changes the state. The timer isn't set here, so the creator has to fill
  // it in.
  if (s.setup()) {
    s.state() = 1;
    return;
  }
  const Fields& f = s.f;
  // A timer that starts at 21 makes five sprites on the first counting update and five more on the
  // fourteenth, when it reads 8.
  if (f.timer() == 21 || f.timer() == 8) {
    for (int i = 0; i < 5; ++i) {
      EffectInstance* k = create(0, 2, e->category, e->owner.addr);
      // A failed creation costs only that one sprite; the loop goes on to the next.
      if (!k) continue;
      const Fields g{k};
      k->angle_y = e->angle_y;
      g.joint() = f.joint();
      g.roll() = f.roll();
    }
  }
  f.set_timer(f.timer() - 1);
  // Comes after the test for 8, so the second group is made in the same update that kills this
  // effect. A timer that starts below 8 is killed on its first count without making anything.
  if (f.timer() < 8) kill(e);
}

void delayed_drop(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, false)) return;
  const Fields& f = s.f;
  switch (s.state()) {
    case 0: {
      // begin was not asked for a joint, so nothing has tested the model yet, and its root matrix
      // is read below.
      if (!s.owner.model) {
        kill(e);
        return;
      }
      // Written out instead of calling sprite_defaults because kManagerMoves has to wait until the
      // delay is over.
      setup_defaults(e);
      e->draw_kind = 1;
      colour_with(s, 8, 15);
      e->scale = uint16_t((s.rand.next() & 31) + 94);
      take_list(e, 7 + (s.rand.next() & 3));
      const Mat4& root = s.owner.model->root;
      const float x = centred(s.rand, 50), y = 30 * s.rand.r(), z = centred(s.rand, 50);
      e->position = apply(root, Vec4{x, y, z, 1});
      e->prev_position = e->position;
      // The rise is never negative for a draw from 0 to 1: 0 gives about 0.67, 0.5 gives 4 and 1
      // gives about 7.33, before the speed factor.
      const float vx = centred(s.rand, 2), vy = 6.6666665f * s.rand.r() + 0.6666667f,
                  vz = centred(s.rand, 2);
      e->velocity = scaled(Vec4{vx, vy, vz, 0}, f.speed());
      drag(e, -0.01f, -0.4f);
      s.state() = 1;
      break;
    }
    case 1:
      // A timer of 3 waits three updates and sets the flags on the fourth; a timer of 0 sets them
      // on the first.
      if (f.timer() != 0) {
        f.set_timer(f.timer() - 1);
        break;
      }
      e->flags |= kManagerMoves;
      s.state() = 2;
      break;
    case 2:
      e->scale = uint16_t(e->scale + 7);
      // The fade stands on the left of the test so that it runs on each update. The drop ends when
      // its alpha runs out or when it sinks below the owner's height, whichever is first.
      if (fade_out_one(e) || s.owner.position.y > e->position.y) s.state() = 3;
      break;
    default:
      stain(e, e->position, 1, s.rand);
      kill(e);
      break;
  }
}

void burst_sprite(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  if (s.setup()) {
    sprite_defaults(s, kManagerMoves);
    colour_with(s, 9, 0);
    // The result is dropped, but the draw still advances the sequence; without it the rotation and
    // the draws after it would change.
    s.rand.next();
    e->scale = 0;
    e->rotation = uint16_t(s.rand.next() & 0xfff);
    take_list(e, 6 + (s.rand.next() & 1));
    const float x = centred(s.rand, 16), y = centred(s.rand, 16);
    e->position = apply(*s.joint, Vec4{x, y, 10, 1});
    const float vx = centred(s.rand, 5), vy = centred(s.rand, 5), vz = -10 * s.rand.r();
    e->velocity = turn_y(rotate(*s.joint, Vec4{vx, vy, vz, 0}), s.yaw_turn());
    drag(e, -0.03f, -0.1f);
    s.f.set_timer(15);
    s.state() = 1;
    return;
  }
  e->scale = uint16_t(e->scale + 7);
  // Alpha falls by 4 down to 5 and then by 1, so 13 goes to 9, 5, 1 and 0, and the update after
  // that kills.
  if (!fade(e, 4, 5)) kill(e);
}

void root_drop(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, false)) return;
  switch (s.state()) {
    case 0: {
      // Always takes joint 0, not the joint named in the fields, so begin is told not to look one
      // up and the null test is made here.
      const Mat4* root = joint_matrix(s.owner, 0);
      if (!root) {
        kill(e);
        return;
      }
      sprite_defaults(s, kManagerMoves);
      colour_with(s, 10, 15);
      e->scale = uint16_t((s.rand.next() & 63) + 110);
      take_list(e, 7 + (s.rand.next() & 3));
      const float x = centred(s.rand, 25), y = 15 * s.rand.r(), z = centred(s.rand, 25);
      e->position = apply(*root, Vec4{x, y, z, 1});
      // Added after the transform, so the lift is along world y however the root is turned.
      e->position.y += 10;
      e->prev_position = e->position;
      const float vx = centred(s.rand, 4), vy = 10 * s.rand.r() + 1, vz = centred(s.rand, 4);
      // Left unrotated: the drop rises at 1 to 11 in world space for draws from 0 to 1, whatever
      // the root's pose.
      e->velocity = Vec4{vx, vy, vz, 0};
      drag(e, -0.01f, -0.8f);
      s.state() = 1;
      break;
    }
    case 1:
      e->scale = uint16_t(e->scale + 4);
      if (fade_out_one(e)) s.state() = 2;
      break;
    default:
      // The low bit of a draw lets about half of the drops leave a stain.
      if (s.rand.next() & 1) stain(e, e->position, 0, s.rand);
      kill(e);
      break;
  }
}

void spray_b(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  switch (s.state()) {
    case 0: {
      sprite_defaults(s, kManagerMoves);
      colour_with(s, 30, 7);
      e->scale = uint16_t((s.rand.next() & 31) + 63);
      spray_list(s);
      const float x = centred(s.rand, 50), y = centred(s.rand, 50);
      e->position = hit_frame(*s.joint, Vec4{x, y, 50, 1}, f.roll(), e->angle_y);
      const float vx = centred(s.rand, 2), vy = centred(s.rand, 2), vz = 5 * s.rand.r();
      e->velocity = turn_y(rotate(*s.joint, Vec4{vx, vy, vz, 0}), e->angle_y);
      drag(e, -0.01f, -0.5f);
      // The first wait of the second set comes from the main word too.
      Rand main_word{word_for(30)};
      // Gives 1 to 4 updates of growth, so state 1 adds between 2 and 8 to the scale.
      f.set_timer((main_word.next() & 3) + 1);
      s.state() = 1;
      break;
    }
    case 1:
      f.set_timer(f.timer() - 1);
      e->scale = uint16_t(e->scale + 2);
      if (f.timer() <= 0) {
        f.set_timer((s.rand.next() & 15) + 1);
        s.state() = 2;
      }
      break;
    default:
      if (fade_out_one(e)) kill(e);
      break;
  }
}

namespace {

// Drops that lose their fade step a frame; false when spent.
bool drop_fade(EffectInstance* e, uint8_t step) { return fade(e, step, uint8_t(step + 1)); }

}  // namespace

void carried_drop(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  if (s.setup()) {
    // Left without the move flags because the later updates add the velocity and the joint's
    // motion here; with both, it would move twice.
    sprite_defaults(s, kEffectVisible);
    colour_with(s, 34, 15);
    e->rotation = uint16_t(s.rand.next() & 0xfff);
    e->scale = uint16_t((s.rand.next() & 31) + 95);
    spray_list(s);
    const float z = centred(s.rand, 20);
    e->position = apply(*s.joint, turn_y(Vec4{0, 0, z, 1}, s.yaw_turn()));
    e->prev_position = s.joint_pos();
    // Draws of 0 and 1 give 2.8 and -11.2. The thrown variant overwrites this, but the draw is
    // taken for both, so they reach the branch at the same place in the sequence.
    e->velocity = Vec4{0, -14 * (s.rand.r() - 0.2f), 0, 0};
    if (f.variant()) {
      const float w = f.word() ? 10.0f : 7.0f;
      const float vx = centred(s.rand, w), vy = s.rand.r() * w,
                  vz = s.rand.r() * (f.word() ? 15.0f : 11.0f);
      e->velocity = turn_y(Vec4{vx, vy, vz, 0}, s.yaw_turn());
      drag(e, -0.01f, -0.3f - s.rand.r());
      f.fade() = 4;
      // The thrown variant's extra size comes from the main word in both sets.
      Rand main_word{word_for(34)};
      e->scale = uint16_t(e->scale + (main_word.next() & 63));
    } else {
      // The mask keeps the table index within 0 to 15. The roll turns the velocity about z before
      // the yaw turns it about y.
      e->velocity = jitter(turn_y(turn_z(e->velocity, HitRollAngles[f.roll() & 15]), s.yaw_turn()),
                           s.rand);
      e->velocity.y += 2;
      e->velocity.w = 0;
      e->acceleration.y = -0.5f;
      f.fade() = 2;
    }
    f.alpha0() = alpha(e);
    f.stage() = 0;
    s.state() = 1;
    return;
  }
  // Read before prev_position is overwritten, or the joint's motion would come out as zero and the
  // drop would stay behind.
  const Vec4 d = minus(s.joint_pos(), e->prev_position);
  e->prev_position = s.joint_pos();
  // Moves with the old velocity first and accelerates after, so the first step uses the set-up
  // velocity unchanged.
  e->position = plus(plus(e->position, d), e->velocity);
  e->velocity = plus(e->velocity, e->acceleration);
  if (!drop_fade(e, f.fade())) kill(e);
}

void drops_52(EffectInstance* e) {
  Step s = step_of(e);
  if (!begin(s, true, true)) return;
  const Fields& f = s.f;
  if (s.setup()) {
    setup_defaults(e);
    e->flags |= kEffectVisible;
    e->colour = 0x08466464;
    // Replaces the alpha held in the top byte of the colour, so it must come after the colour; the
    // result is 47 to 62.
    set_alpha(e, 47 + (s.rand.next() & 15));
    e->draw_kind = 1;
    e->rotation = uint16_t(s.rand.next() & 0xfff);
    e->scale = uint16_t((s.rand.next() & 31) + 63);
    spray_list(s);
    const float y = 30 * s.rand.r() + 80, z = 70 * s.rand.r() + 50;
    e->position = plus(turn_y(Vec4{0, y, z, 1}, s.yaw_turn()), s.joint_pos());
    // Adding two points adds their w as well, so it is put back to 1.
    e->position.w = 1;
    const Vec4 v{0, -14 * (s.rand.r() - 0.2f), 0, 0};
    e->velocity = jitter(rotate(*s.joint, turn_z(v, HitRollAngles[f.roll() & 15])), s.rand);
    e->velocity.y += 2;
    e->acceleration.y = -0.5f;
    f.fade() = 2;
    f.alpha0() = alpha(e);
    f.stage() = 0;
    s.state() = 1;
    return;
  }
  e->scale = uint16_t(e->scale + 15);
  // The joint's motion is not added, unlike in carried_drop. The joint must still exist, since
  // begin kills the drop without it.
  e->position = plus(e->position, e->velocity);
  e->velocity = plus(e->velocity, e->acceleration);
  if (!drop_fade(e, f.fade())) kill(e);
}

namespace {

// Scatters the puff about the position its creator gave it, up to 40 units each way on each axis
// for draws from 0 to 1.
void puff_setup(Step& s, uint32_t colour) {
  EffectInstance* e = s.e;
  const float x = centred(s.rand, 80), y = centred(s.rand, 80), z = centred(s.rand, 80);
  e->position = plus(e->position, Vec4{x, y, z, 0});
  setup_defaults(e);
  e->flags |= kEffectVisible;
  e->draw_kind = 1;
  e->colour = colour;
}

}  // namespace

void puff_grow(EffectInstance* e) {
  Step s = step_of(e);
  if (s.setup()) {
    puff_setup(s, 0x4f7f7f7f);
    e->scale = 0;
    e->rotation = uint16_t(s.rand.next() & 0xfff);
    take_list(e, 3);
    s.state() = 1;
  }
  // Also runs in the set-up update. Alpha starts at 0x4f = 79, so the puff is killed on its 79th
  // update with a scale of 316.
  e->scale = uint16_t(e->scale + 4);
  if (fade_out_one(e)) kill(e);
}

void puff_pulse(EffectInstance* e) {
  Step s = step_of(e);
  if (s.setup()) {
    puff_setup(s, 0x007f7f7f);
    e->scale = uint16_t((s.rand.next() & 127) + 63);
    e->rotation = uint16_t(s.rand.next() & 0xfff);
    take_list(e, 3);
    s.state() = 1;
  }
  e->scale = uint16_t(e->scale + 3);
  if (s.state() == 1) {
    set_alpha(e, alpha(e) + 8);
    // Alpha climbs 8, 16 and so on to 72; the tenth step gives 80, which is cut to 79 and starts
    // the fall.
    if (alpha(e) > 78) {
      set_alpha(e, 79);
      s.state() = 2;
    }
    return;
  }
  // From 79, fifteen steps of 5 reach 4 and four steps of 1 reach 0; the next update kills.
  if (!fade(e, 5, 5)) kill(e);
}

}  // namespace fx05
