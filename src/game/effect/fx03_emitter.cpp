// Described emitters (kind 1) and their children (kind 48): the emitter waits, emits in phases
// and gives each child its own fade, motion, scale and spin drawn from the description.
#include "game/effect/effect_services.h"
#include "game/effect/fx03_internal.h"

namespace fx03 {

namespace {

// An emitter keeps its description's address and reads the description as it steps. When a burst
// falls due, child_burst creates the children and init_child settles their fade, motion, scale and
// spin once, from the description and the emitter's present state. From then on fx03_child_step
// runs on the child's own ChildWork. state[0] is the emission state in an emitter but the fade
// state in a child, so an instance must be initialised as the kind whose step it runs.
constexpr Emission kEmitter{kDelay, kDuration, kInterval, kBurst, kEmitFrames};
constexpr uint16_t kChildFlags = kEffectVisible | kEffectMove | kEffectFirstMove;

// A given yaw replaces the description's drawn one (no draw is taken for it).
void init_child(EffectInstance* c, EffectInstance* p, Rand rnd, const int32_t* yaw = nullptr) {
  // Rand is copied but refers to one shared word, so the order of the draws below decides which
  // value goes where. Adding, dropping or moving one changes those after it.
  const EffectDescription* d = desc_of(work<EmitterWork>(p).desc);
  ChildWork& w = work<ChildWork>(c);
  c->draw = p->draw;
  uint16_t flags = uint16_t(p->flags | kChildFlags);
  // Either bit in the description turns on both.
  if (u16(d, kFlags) & (kEffectFrameStep | kEffectHoldFirst))
    flags |= kEffectFrameStep | kEffectHoldFirst;
  if (u8(d, kChildBaseMove)) flags |= kEffectBaseMotion;
  if (u8(d, kFarCull)) flags |= kEffectDistanceCull;
  c->flags = flags;
  c->blend = p->blend;
  c->palette = p->palette;
  c->depth_bias = p->depth_bias;
  c->draw_kind = p->draw_kind;
  fx03_copy_color(c, p);
  w.hide_bits = u8(d, kHideBits);
  w.layer = u8(d, kLayer);
  choose_frame(c, d, rnd);
  // The mask keeps the draw below 2^bits: 4 bits add 0 to 15. With 0 bits nothing is added, yet
  // the draw is still taken.
  c->scale = uint16_t(p->scale + (rnd.r8() & bit_mask(u8(d, kScaleBits))));
  c->rotation = uint16_t((p->rotation + (rnd.r8() & bit_mask(u8(d, kSpinBits)))) & 0xfff);

  Vec4 at = p->position;
  at.x += (rnd.frac(11) * 2 - 1) * f32(d, kSpreadX);
  at.y += (rnd.frac(14) * 2 - 1) * f32(d, kSpreadY);
  at.z += (rnd.frac(17) * 2 - 1) * f32(d, kSpreadZ);
  c->position = c->prev_position = at;

  // Read after fx03_copy_color, since the colour's alpha is the peak the fade climbs to.
  w.alpha_max = alpha(c);
  w.alpha_step = 0;
  w.fade_in = uint16_t(rnd.field(u16(d, kFadeIn), 11));
  w.hold = uint16_t(rnd.field(u16(d, kHold), 14));
  w.fade_out = uint16_t(rnd.field(u16(d, kFadeOut), 17));
  // Life outlasts the three fade phases by 128 steps, which bounds a child that the fade itself
  // never kills.
  w.life = uint16_t(w.fade_in + w.hold + w.fade_out + 128);
  if (w.fade_in != 0) {
    w.fade_counter = 1;
    w.alpha_step = uint8_t(w.alpha_max / w.fade_in);
    set_alpha(c, w.alpha_step);
    // State 0 adds a fixed step and needs an exact division: alpha 128 over 16 steps gives 8.
    // Alpha 100 over 16 leaves a remainder, so state 1 computes the alpha from the counter
    // instead.
    c->state[0] = (w.alpha_max < w.fade_in || w.alpha_max % w.fade_in) ? 1 : 0;
  } else {
    w.fade_counter = w.hold;
    c->state[0] = 2;
  }
  w.scale_speed = int16_t(rnd.field_signed(u16(d, kScaleSpeed), 11));
  w.spin_speed = int16_t(rnd.field_signed(u16(d, kSpinSpeed), 14));

  const int32_t ax = rnd.field(u16(d, kAngleX), 11);
  const int32_t ay = yaw ? *yaw : rnd.field(u16(d, kAngleY), 14);
  const Vec4 dir = direction(ax, ay);
  const float speed = rnd.frac(11) * f32(d, kSpeedRange) + f32(d, kSpeedBase);
  const float push = rnd.frac(14) * f32(d, kPushRange) + f32(d, kPushBase);
  c->velocity = Vec4{dir.x * speed, dir.y * speed, dir.z * speed, dir.w * speed};
  c->acceleration = Vec4{dir.x * push, dir.y * push, dir.z * push, dir.w * push};
  c->acceleration.y -= rnd.frac(17) * f32(d, kFallRange) + f32(d, kFallBase);
  const Vec4& v = c->velocity;
  const Vec4& a = c->acceleration;
  // Tested after the fall is subtracted, so a child that only falls keeps its move flags.
  if (v.x == 0 && v.y == 0 && v.z == 0 && a.x == 0 && a.y == 0 && a.z == 0)
    c->flags &= uint16_t(~(kEffectMove | kEffectFirstMove));
}

void child_burst(EffectInstance* e, int32_t count, Rand rnd) {
  // An emitter id of 0x01030102 gives children 0x30030102. Kind 48 serves the placed and event
  // variants too, because only a child's set-up draws random numbers.
  const uint32_t id = (e->id & 0xffffu) | uint32_t(kFamily) << 16 | uint32_t(kChildKind) << 24;
  for (int32_t i = 0; i < count; ++i)
    if (EffectInstance* c = effect_create(id, e->category)) init_child(c, e, rnd);
}

bool emitter_step(EffectInstance* e, Rand rnd) {
  EmitterWork& w = work<EmitterWork>(e);
  const EffectDescription* d = desc_of(w.desc);
  // A one-shot cursor is not advanced here; fx03_copy_color restarts it for the child, which steps
  // it itself.
  step_color(e, w.cycle, true);
  // The kill comes one step after the emission ends, so the step that reaches the end still
  // returns its own result.
  if (e->state[0] == kEmitEnded) {
    kill(e);
    return false;
  }
  return emission_step({e->state[0], w.phase_frames, w.interval_left, w.emitted}, d, kEmitter,
                       rnd, child_burst, e);
}

// The fade: false when the child was killed.
bool child_fade(EffectInstance* e, ChildWork& w) {
  switch (e->state[0]) {
    case 0:
      if (alpha(e) + w.alpha_step < w.alpha_max) {
        set_alpha(e, alpha(e) + w.alpha_step);
      } else {
        set_alpha(e, w.alpha_max);
        w.fade_counter = w.hold;
        e->state[0] = 2;
      }
      break;
    case 1: {
      ++w.fade_counter;
      const uint32_t q = w.fade_in ? uint32_t(w.fade_counter) * w.alpha_max / w.fade_in : 0;
      if (w.fade_counter == w.fade_in || q >= w.alpha_max || w.fade_in == 0) {
        set_alpha(e, w.alpha_max);
        w.fade_counter = w.hold;
        e->state[0] = 2;
      } else {
        set_alpha(e, q);
      }
      break;
    }
    case 2: {
      if (w.fade_counter != 0) {
        --w.fade_counter;
        break;
      }
      w.fade_counter = w.fade_out;
      if (w.fade_out == 0) {
        // State 5 has no case, so the alpha stays as it is until life runs out or the scale
        // reaches 0.
        e->state[0] = 5;
        break;
      }
      const uint8_t a = alpha(e);
      // alpha_max now holds the alpha the fade-out starts from, which state 4 scales down.
      w.alpha_max = a;
      w.alpha_step = 1;
      if (a < w.fade_out) {
        e->state[0] = 4;
      } else {
        w.alpha_step = uint8_t(a / w.fade_out);
        e->state[0] = (a % w.fade_out) ? 4 : 3;
      }
      break;
    }
    case 3:
      if (w.alpha_step < alpha(e)) {
        set_alpha(e, alpha(e) - w.alpha_step);
        break;
      }
      kill(e);
      return false;
    case 4: {
      --w.fade_counter;
      const uint32_t q = w.fade_out ? uint32_t(w.fade_counter) * w.alpha_max / w.fade_out : 0;
      // The quotient can reach 0 before the counter: alpha 10 over 40 steps gives 30 / 40 = 0 at
      // counter 3.
      if (w.fade_counter == 0 || q == 0) {
        kill(e);
        return false;
      }
      set_alpha(e, q);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace

}  // namespace fx03

using namespace fx03;

void fx03_init_emitter(EffectInstance* e, const EffectDescription* d) {
  EmitterWork& w = work<EmitterWork>(e);
  w.desc = emu::to_addr(d);
  // These two bits are kept off the emitter; init_child takes them from the description for the
  // children.
  e->flags = uint16_t(u16(d, kFlags) & ~(kEffectFrameStep | kEffectHoldFirst));
  e->blend = u8(d, kBlend);
  e->palette = u8(d, kDrawByte);
  // Needs w.desc stored first, as it finds the description through the instance.
  fx03_bind_color(e);
  e->scale = u16(d, kScaleBase);
  e->rotation = u16(d, kSpinBase);
  e->depth_bias = s16(d, kDepth);
  e->draw_kind = u8(d, kDrawKind);
  set_frame(e, u8(d, kOwnList), u8(d, kOwnEntry));
  // keep_position is read, not set, here, so a caller must write it and the position beforehand.
  if (!w.keep_position) e->position = position(d);
}

void fx03_init_child(EffectInstance* c, EffectInstance* p) { init_child(c, p, normal_rand()); }
void fx03_init_child_placed(EffectInstance* c, EffectInstance* p) {
  init_child(c, p, placed_rand());
}
void fx03_init_child_event(EffectInstance* c, EffectInstance* p) { init_child(c, p, event_rand()); }
void fx03_init_child_turned(EffectInstance* c, EffectInstance* p, int32_t yaw) {
  init_child(c, p, normal_rand(), &yaw);
}

void fx03_emitter_step(EffectInstance* e) { emitter_step(e, normal_rand()); }
void fx03_emitter_step_placed(EffectInstance* e) { emitter_step(e, placed_rand()); }
int32_t fx03_emitter_emit_placed(EffectInstance* e) { return emitter_step(e, placed_rand()); }
void fx03_emitter_step_event(EffectInstance* e) { emitter_step(e, event_rand()); }

void fx03_child_step(EffectInstance* e) {
  ChildWork& w = work<ChildWork>(e);
  if (!child_fade(e, w)) return;
  display_test(e, w.hide_bits, w.layer);
  // Scale is taken as signed so that shrinking can end the child: 4 with speed -8 gives -4, which
  // kills it before the value is stored and wraps.
  const int32_t s = int16_t(e->scale) + w.scale_speed;
  if (s <= 0) {
    kill(e);
    return;
  }
  e->scale = uint16_t(s);
  e->rotation = uint16_t((e->rotation + w.spin_speed) & 0xfff);
  step_color(e, w.cycle, false);
  if (--w.life == 0) kill(e);
}
