// The small children of the dissolves: puffs (kind 16), wisps (17), glows (18) and thrown
// sprites (19), and the plain thrown sprites of the streak dissolves that only the manager moves.
#include "base/calc.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx04_fields.h"
#include "sdk/vu0_math.h"

namespace fx04 {
namespace {

constexpr uint8_t kPuff = 16, kWisp = 17, kGlow = 18, kThrown = 19;
constexpr uint16_t kMoving = kEffectVisible | kEffectMove | kEffectFirstMove;  // 0x19
constexpr uint16_t kFlown = 0x3f;

// A typed view of the parameter bytes as the small children use them: two 16-bit speeds in bytes 0
// to 3, then three counters. It holds no data of its own.
struct SmallFields {
  EffectInstance* e;
  int16_t& scale_speed() const { return at<int16_t>(0); }
  int16_t& spin_speed() const { return at<int16_t>(2); }
  uint8_t& hold() const { return e->parameters[4]; }
  uint8_t& wait() const { return e->parameters[5]; }
  uint8_t& phase() const { return e->parameters[6]; }

 private:
  template <typename T>
  T& at(uint32_t offset) const {
    return *reinterpret_cast<T*>(e->parameters + offset);
  }
};

uint8_t alpha(const EffectInstance* e) { return uint8_t(e->colour >> 24); }
// The value is not masked, so callers must keep it within 0 to 255.
void set_alpha(EffectInstance* e, uint32_t a) { e->colour = (e->colour & 0xffffff) | a << 24; }

// When the lookup yields 0, the instance keeps the frame it had.
void set_list(EffectInstance* e, uint32_t list, uint32_t entry) {
  if (const uint32_t at = frame_record(e, list, entry)) {
    e->frame = emu::cptr<EffectFrameRecord>(at);
    e->frames_left = e->frame->duration;
  }
}

// Packs the kind into the top byte, the family into the next and the bank into the low bits. The
// result is null when nothing could be created, and each maker then returns before drawing random
// numbers.
EffectInstance* child(uint8_t kind, uint8_t bank, uint32_t category, const Vec4& at) {
  EffectInstance* c =
      effect_create(uint32_t(kind) << 24 | uint32_t(kFamily) << 16 | bank, category);
  if (c) c->position = at;
  return c;
}

// A signed speed of magnitude base + (bits & 7), its sign from a further bit.
int16_t either_way(uint32_t bits, int32_t base) {
  // Base 8 gives 8 to 15 and base 16 gives 16 to 23, in either direction; the speed is never zero
  // for these bases.
  const int32_t v = base + int32_t(bits & 7);
  return int16_t(bits & 8 ? -v : v);
}

// Velocity (x, y) spread, z given, turned about Y by the angle.
Vec4 thrown_velocity(float x, float y, float z, int32_t angle) {
  Mat4 turn;
  calc_rot_matrix_y(turn, angle);
  Vec4 v;
  Vu0ApplyMatrix(v, turn, Vec4{x, y, z, 0});
  v.w = 0;
  return v;
}

// Fade in by `in` up to `top`, hold, fade out by 2: false once at 2 or less.
bool swell(EffectInstance* e, uint8_t in, uint8_t top) {
  SmallFields f{e};
  switch (f.phase()) {
    case 0:
      // The sum is an int, so it cannot wrap at 255 before it is compared with the top.
      set_alpha(e, alpha(e) + in >= top ? top : alpha(e) + in);
      if (alpha(e) >= top) f.phase() = 1;
      return true;
    case 1:
      if (f.hold() != 0) --f.hold();
      if (f.hold() == 0) f.phase() = 2;
      return true;
    default:
      if (alpha(e) <= 2) return false;
      set_alpha(e, alpha(e) - 2u);
      return true;
  }
}

void spin_and_scale(EffectInstance* e) {
  SmallFields f{e};
  // Additions wrap at 16 bits. That is harmless for a 4096-unit angle, but a shrinking scale must
  // be checked before the call, as the thrown sprites do.
  e->rotation = uint16_t(e->rotation + f.spin_speed());
  e->scale = uint16_t(e->scale + f.scale_speed());
}

}  // namespace

void make_puff(EffectInstance* parent, const Vec4& at) {
  EffectInstance* c = child(kPuff, 2, Fields{parent}.child_category(), at);
  if (!c) return;
  const uint32_t d = draw();
  set_list(c, 4, 0);
  // Alpha is zero here, because swell fades the puff in.
  c->colour = 0x263c3c;
  c->scale = uint16_t((d & 63) + 164);
  c->rotation = uint16_t((d >> 8) & 0xfff);
  c->flags |= kMoving;
  c->blend = 1;
  c->draw_kind = 1;
  SmallFields f{c};
  f.scale_speed() = int16_t(8 + ((d >> 20) & 3));
  f.spin_speed() = either_way(d >> 22, 8);
  f.hold() = 6;
  c->velocity = Vec4{0, r_of(d, 11) + 1, 0, 0};
  c->acceleration = Vec4{0, r_of(d, 14) * 0.05f + 0.05f, 0, 0};
}

// Starts at its full alpha of 0x70 and has no fade-in: it rises for the wait, then is pulled down
// while it fades.
void make_wisp(EffectInstance* parent, const Vec4& at) {
  EffectInstance* c = child(kWisp, 0, Fields{parent}.child_category(), at);
  if (!c) return;
  const uint32_t d = draw();
  set_list(c, 5 + ((d >> 8) & 1), 0);
  c->colour = 0x70123030;
  c->scale = uint16_t((d & 7) + 28);
  c->flags |= kMoving;
  c->blend = 1;
  c->draw_kind = 1;
  SmallFields f{c};
  f.wait() = uint8_t(2 + ((d >> 9) & 1));
  f.scale_speed() = int16_t(8 + ((d >> 20) & 3));
  f.spin_speed() = either_way(d >> 22, 16);
  c->velocity = Vec4{0, r_of(d, 11) * 4.5f + 3.5f, 0, 0};
  c->acceleration = Vec4{0, -0.05f - r_of(d, 14) * 0.05f, 0, 0};
}

// Sets no motion flags and no speeds; it only swells and fades where it was placed. Its size
// follows the parent's size step: step 1 gives 352 to 383.
void make_glow(EffectInstance* parent, const Vec4& at) {
  EffectInstance* c = child(kGlow, 5, Fields{parent}.child_category(), at);
  if (!c) return;
  const uint32_t d = draw();
  set_list(c, 2, 0);
  c->colour = 0x7f7f7f;
  c->scale = uint16_t((d & 31) + 64 * Fields{parent}.size_step() + 288);
  c->flags |= kEffectVisible;
  c->depth_bias = -20;
  c->draw_kind = 1;
  SmallFields{c}.hold() = uint8_t(4 + ((d >> 8) & 3));
}

void make_thrown(EffectInstance* parent, const Vec4& at, int32_t angle) {
  Fields p{parent};
  EffectInstance* c = child(kThrown, 0, p.child_category(), at);
  if (!c) return;
  const uint32_t d = draw();
  c->flags |= kFlown;
  set_list(c, 11 + ((d >> 8) & 1), (d >> 9) & 15);
  c->blend = 1;
  c->colour = 0x7f606060;
  // The size also sets the lifetime, since the sprite ends when its scale runs out. At size step 1
  // the scale is 160 to 287; 160 shrinking by 4 ends on the 40th step, by 11 on the 15th.
  c->scale = uint16_t((p.size_step() + 4) * 32 + (d & 127));
  c->rotation = uint16_t((d >> 13) & 0xfff);
  c->draw_kind = 1;
  SmallFields f{c};
  f.scale_speed() = int16_t(-4 - int32_t((d >> 25) & 7));
  f.spin_speed() = int16_t(16 - int32_t(d & 31));
  const uint32_t t = draw();
  c->velocity = thrown_velocity((r_of(t, 8) - 0.5f) * 3, (r_of(t, 11) - 0.5f) * 6, p.speed(),
                                angle + 32 - int32_t(t & 63));
  // Worked out once from the launch velocity, so it is a constant pull backwards, not a drag that
  // weakens as the sprite slows.
  c->acceleration = Vec4{c->velocity.x * -0.01f, c->velocity.y * -0.01f, c->velocity.z * -0.01f, 0};
}

// Takes its list entry and size from the random word the caller passes in, and draws a new word
// only for the velocity. It fills in no small-child fields, and its family byte is 0xff instead of
// kFamily.
void make_plain_sprite(EffectInstance* parent, const Vec4& at, uint32_t state) {
  Fields p{parent};
  EffectInstance* c = effect_create(0xff0006u, p.child_category());
  if (!c) return;
  c->position = at;
  c->flags |= kFlown;
  set_list(c, 4, (state >> 8) & 3);
  c->colour = (parent->colour & 0xffffff) | 0x70000000u;
  c->scale = uint16_t(((state >> 11) & 63) + 96);
  c->rotation = uint16_t((state >> 17) & 1);
  c->draw_kind = 0;
  const uint32_t t = draw();
  // Half the spread and half the forward speed of make_thrown, around the parent's own angle.
  c->velocity = thrown_velocity((r_of(t, 8) - 0.5f) * 1.5f, (r_of(t, 11) - 0.5f) * 3, p.speed() / 2,
                                parent->angle_y + 32 - int32_t(t & 63));
  c->acceleration = Vec4{c->velocity.x * -0.01f, c->velocity.y * -0.01f, c->velocity.z * -0.01f, 0};
}

void small_step(EffectInstance* e) {
  SmallFields f{e};
  switch (kind_of(e)) {
    case kPuff:
      spin_and_scale(e);
      if (!swell(e, 4, 24)) kill(e);
      break;
    case kWisp:
      spin_and_scale(e);
      if (f.wait() != 0) {
        // The step that ends the wait adds the extra downward pull once; fading starts on the next
        // step. From 0x70 the alpha takes 27 steps of 4 to reach 4, and the step after that ends
        // the wisp.
        if (--f.wait() == 0) e->acceleration.y -= 0.4f;
        break;
      }
      if (alpha(e) <= 4)
        kill(e);
      else
        set_alpha(e, alpha(e) - 4u);
      break;
    case kGlow:
      if (!swell(e, 8, 31)) kill(e);
      break;
    default:  // thrown sprite
      // Tested in signed arithmetic before the scale changes, because the unsigned scale would
      // wrap to a huge sprite instead of going below zero.
      if (int32_t(e->scale) + f.scale_speed() <= 0) {
        kill(e);
        break;
      }
      spin_and_scale(e);
      break;
  }
}

}  // namespace fx04
