// What an orb brings along: its glow and trail (kind 1), the line to the absorber (kind 7), the
// sparks a large orb throws off (kind 2), the flash where it is taken (kind 4) and the sprite
// held at the player's draw point (kind 3).
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_tables.h"
#include "game/effect/fx06_world.h"
#include "game/effect/trail_buffer.h"

namespace fx06 {
namespace {

// Creates and steps the effects that accompany an orb. A glow, trail or line holds its orb's
// address, and the orb holds an alive bit for each; make_linked sets the bit and drop_bit clears
// it. The address is followed on each update, so the orb must stay allocated while such a bit is
// set. Sparks and flashes copy what they need when made and keep no link.
constexpr uint8_t kGlowMode = 0, kTrailMode = 1;
constexpr uint32_t kLineColour = 0x60459293;
constexpr uint8_t kLinePoints = 16;
constexpr uint32_t kFlashColour = 0x789f9f9f;
constexpr uint8_t kType5 = 5;

EffectInstance* linked(EffectInstance* e) {
  const uint32_t a = companion(e).link;
  return a ? emu::to_ptr<EffectInstance>(a) : nullptr;
}

// Clears the bit and asks for removal together, so the orb doesn't go on counting a companion that
// is ending.
void drop_bit(EffectInstance* e, uint8_t bit) {
  if (EffectInstance* o = linked(e)) orb(o).flags &= uint8_t(~bit);
  e->flags |= kEffectKillAfter;
}

EffectInstance* make_linked(EffectInstance* o, uint8_t bank, uint8_t kind, uint8_t bit) {
  EffectInstance* c = effect_create(effect_id(bank, kind), kCategory);
  // Returns before the bit is set, so a failed creation leaves the orb with nothing to wait for.
  if (!c) return nullptr;
  orb(o).flags |= bit;
  companion(c).link = emu::to_addr(o);
  c->position = o->position;
  c->prev_position = o->position;
  c->colour = o->colour;
  c->blend = o->blend;
  c->palette = o->palette;
  return c;
}

void glow(EffectInstance* e, EffectInstance* o) {
  e->prev_position = e->position;
  if (o) {
    e->position = o->position;
    // Takes the orb's colour but keeps the glow's own alpha, which the states below drive.
    e->colour = (e->colour & 0xff000000u) | (o->colour & 0xffffff);
  }
  switch (e->state[0]) {
    case 0:
      e->flags |= kEffectVisible;
      e->state[0] = 1;
      break;
    case 1:
      // One bit of a draw picks the direction, so the glow wavers in steps of 2, rising only below
      // 64 and sinking only above 32.
      if (draw() & 0x100) {
        if (alpha(e) < 64) set_alpha(e, alpha(e) + 2);
      } else if (alpha(e) > 32) {
        set_alpha(e, alpha(e) - 2);
      }
      if (!o || !(orb(o).flags & kLive)) e->state[0] = 2;
      break;
    default:
      // Fades by 8 an update: 20 goes to 12, then 4, and the next update drops the glow.
      if (alpha(e) <= 8)
        drop_bit(e, kGlowAlive);
      else
        set_alpha(e, alpha(e) - 8);
      break;
  }
}

void trail(EffectInstance* e, EffectInstance* o) {
  CompanionParams& c = companion(e);
  e->prev_position = e->position;
  if (o) {
    e->position = o->position;
    e->colour = o->colour;
  }
  if (e->state[0] == 0) {
    if (!trail_create(e, 3u | uint32_t(c.trail_points) << 8)) {
      drop_bit(e, kTrailAlive);
      return;
    }
    e->flags |= kEffectVisible;
    c.trail_toggle = 1;
    e->state[0] = 1;
  }
  if (e->state[0] == 1) {
    if (o && (orb(o).flags & kLive)) {
      // While homing the toggle stays 1; otherwise it alternates, starting with 0 because set-up
      // leaves it at 1.
      if (orb(o).flags & kHoming)
        c.trail_toggle |= 1;
      else
        c.trail_toggle ^= 1;
      trail_push(e, c.trail_toggle);
      return;
    }
    e->state[0] = 2;
  }
  c.trail_toggle ^= 1;
  // After the orb stops being live, the trail goes on being pushed until the orb's alpha reaches 0
  // or the link is empty.
  if (!o || alpha(o) == 0) {
    drop_bit(e, kTrailAlive);
    return;
  }
  trail_push(e, c.trail_toggle);
}

}  // namespace

void make_companions(EffectInstance* o) {
  const OrbParams& p = orb(o);
  const OrbScale& s = orb_scale(p.size, frame_bits() & kScoreMode);
  if (bank_of(o) == kOrbBank) {
    if (EffectInstance* g = make_linked(o, kGlowBank, kCompanion, kGlowAlive)) {
      companion(g).mode = kGlowMode;
      g->scale = s.glow;
      g->rotation = uint16_t((draw() >> 8) & 0xfff);
      g->depth_bias = -6;
      effect_frame_list(g, 5, 0);
      g->draw_kind = 1;
    }
  }
  if (EffectInstance* t = make_linked(o, bank_of(o), kCompanion, kTrailAlive)) {
    companion(t).mode = kTrailMode;
    companion(t).trail_points = p.size <= 1 ? 16 : 20;
    t->scale = s.trail;
    t->depth_bias = -4;
    effect_frame_list(t, 2, (draw() >> 8) & 3);
    t->flags |= kEffectFrameStep | kEffectHoldFirst;
    t->draw_kind = 3;
  }
  if (kind_of(o) == kAttractingOrb) {
    if (EffectInstance* l = make_linked(o, kLineBank, kLine, kLineAlive)) {
      companion(l).trail_points = kLinePoints;
      l->colour = kLineColour;
      l->scale = 1536;
      l->depth_bias = -10;
      effect_frame_list(l, 2, 0);
      l->draw_kind = 16;
      // The base alpha is kept apart from the colour so that the flicker in line_update starts
      // from it each time and doesn't build up.
      companion(l).line_alpha = uint8_t(kLineColour >> 24);
    }
  }
}

void companion_update(EffectInstance* e) {
  EffectInstance* o = linked(e);
  if (companion(e).mode == kGlowMode)
    glow(e, o);
  else
    trail(e, o);
}

void line_update(EffectInstance* e) {
  EffectInstance* o = linked(e);
  if (e->state[0] == 0) {
    if (!trail_create(e, 16u | uint32_t(kLinePoints) << 8 | 1u << 24)) {
      drop_bit(e, kLineAlive);
      return;
    }
    e->flags |= kEffectVisible;
    e->state[0] = 1;
    // Chosen once, so the line keeps the same end as its first point for its whole life.
    e->state[1] = uint8_t((draw() >> 8) & 1);
  }
  if (!o || !(orb(o).flags & kLive)) {
    drop_bit(e, kLineAlive);
    return;
  }
  Fx06Object absorber;
  // A missing absorber only hides the line; it shows again once one is found.
  if (!fx06_object(fx06_absorber(), &absorber)) {
    e->flags &= uint16_t(~kEffectVisible);
    return;
  }
  e->flags |= kEffectVisible;
  // Takes 0 to 15 off the base: 0x60 = 96 gives 81 to 96.
  const uint8_t la = uint8_t(companion(e).line_alpha - ((draw() >> 8) & 15));
  set_alpha(e, la);
  Vec4 ends[2] = {o->position, fx06_absorb_point(absorber)};
  if (e->state[1] == 0) std::swap(ends[0], ends[1]);
  const Vec4 &A = ends[0], &B = ends[1];
  TrailBuffer* t = e->buffer ? emu::to_ptr<TrailBuffer>(e->buffer) : nullptr;
  // Index kLinePoints is written below, so the buffer needs at least that many segments.
  if (!t || t->n < kLinePoints) return;
  Vec4* p = t->points.get();
  p[0] = Vec4{A.x, A.y, A.z, 1};
  p[kLinePoints] = Vec4{B.x, B.y, B.z, 1};
  for (uint32_t i = 1; i < kLinePoints; ++i) {
    // The inner points lie evenly between the ends: point 8 has f = 0.5 and starts at the middle
    // before the random offset. One draw serves the three axes through different shifts.
    const float f = float(i) / kLinePoints;
    const uint32_t d = draw();
    p[i] = Vec4{A.x * (1 - f) + B.x * f + (r(d, 11) - 0.5f) * 10,
                A.y * (1 - f) + B.y * f + (r(d, 14) - 0.5f) * 10,
                A.z * (1 - f) + B.z * f + (r(d, 17) - 0.5f) * 10, 1};
  }
  t->tail_alpha = la;
  trail_push(e, 0);
}

void make_spark(EffectInstance* o) {
  const OrbParams& p = orb(o);
  const bool t5 = p.type == kType5;
  EffectInstance* s = effect_create(effect_id(t5 ? kVariantBank : kSparkBank, kSpark), kCategory);
  if (!s) return;
  s->flags = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
  s->colour = (o->colour & 0xffffff) | 40u << 24;
  s->scale = uint16_t(80 + ((draw() >> 8) & 31));
  s->rotation = uint16_t((draw() >> 11) & 1);
  s->depth_bias = -6;
  s->position = o->position;
  const uint32_t f = draw();
  if (t5) {
    effect_frame_list(s, 8, (f >> 14) & 3);
    s->palette = 2;
  } else {
    effect_frame_list(s, 5, (f >> 14) & 3);
    s->palette = o->palette;
  }
  s->angle_x = int16_t(1024 - ((draw() >> 17) & 0x7ff));
  s->angle_y = int16_t((draw() >> 8) & 0xfff);
  const uint32_t d = draw();
  s->position.x += (r(d, 11) - 0.5f) * 2;
  s->position.y += (r(d, 14) - 0.5f) * 2;
  s->position.z += (r(d, 17) - 0.5f) * 2;
  // Only z is filled, as a speed; spark_update turns it into a direction on its first step.
  s->velocity = Vec4{0, 0, r(draw(), 8) * 0.5f + 0.5f, 0};
  // A thirty-second of the start scale per update: 80 gives 2 and 111 gives 3.
  companion(s).spark_grow = uint16_t(s->scale >> 5);
  s->blend = o->blend;
}

void spark_update(EffectInstance* e) {
  CompanionParams& c = companion(e);
  if (e->state[0] == 0) {
    // Reads the speed from z before the vector replaces it, so this may run only once; the state
    // guards that.
    e->velocity = rotate(e, e->velocity.z);
    e->state[0] = 1;
    return;
  }
  // Growth is read as signed, so a stored 0xfffd shrinks the spark by 3. Testing before the cast
  // stops a negative scale from wrapping to a huge one.
  const int32_t grown = int32_t(e->scale) + int16_t(c.spark_grow);
  if (grown <= 0) {
    e->flags |= kEffectKillAfter;
    return;
  }
  e->scale = uint16_t(grown);
  if (c.spark_fade) {
    // Ends the spark when the step would bring alpha to 0 or below, so the subtraction can't go
    // negative.
    if (c.spark_fade >= alpha(e)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    set_alpha(e, alpha(e) - c.spark_fade);
  }
  e->position.x += e->velocity.x;
  e->position.y += e->velocity.y;
  e->position.z += e->velocity.z;
}

void make_flash(EffectInstance* o) {
  EffectInstance* f = effect_create(effect_id(kGlowBank, kFlash), kCategory);
  if (!f) return;
  f->flags = kEffectVisible;
  f->draw_kind = 1;
  f->colour = kFlashColour;
  f->scale = uint16_t(72 + ((draw() >> 8) & 7));
  companion(f).flash_grow = uint16_t(20 + ((draw() >> 11) & 7));
  f->rotation = uint16_t((draw() >> 14) & 0xfff);
  f->depth_bias = -6;
  f->position = o->position;
  effect_frame_list(f, 0, 0);
}

void flash_update(EffectInstance* e) {
  // The start alpha of 0x78 = 120 allows fourteen steps of growth, down to 8; the fifteenth update
  // ends the flash.
  if (alpha(e) > 8) {
    set_alpha(e, alpha(e) - 8);
    e->scale = uint16_t(e->scale + companion(e).flash_grow);
    return;
  }
  e->flags |= kEffectKillAfter;
}

void held_update(EffectInstance* e) {
  Fx06Player p;
  // Without a player the sprite stays where it was last placed.
  if (fx06_player(&p)) e->position = fx06_draw_point(p);
}

}  // namespace fx06
