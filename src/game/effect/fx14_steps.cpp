// Family 14's particle steps. Each reads the instance being stepped from the current-instance
// slot; 0 frees the particle.
#include "game/effect/fx14_internal.h"
#include "game/effect/joint_position.h"

namespace fx14 {

Vec4 g_line_points[4];

namespace {

constexpr uint32_t kFleckKilledCategories = 0x202;

Particle* as(ParticleEntry* entry) { return reinterpret_cast<Particle*>(entry); }

uint32_t rgb(uint32_t colour) { return colour & 0xffffff; }

void add3(Vec4& a, const Vec4& b) {
  a.x += b.x;
  a.y += b.y;
  a.z += b.z;
}

// Works in 32 bits and clamps to the 16-bit range, so a shrinking sprite stops at 0 instead of
// wrapping to a huge scale.
void grow(Particle* p, int32_t step) {
  const int32_t s = int32_t(p->scale) + step;
  p->scale = uint16_t(s < 0 ? 0 : s > 0xffff ? 0xffff : s);
}

// The fade states of the spark steps; false when the particle is spent.
bool spark_fade(Particle* p, bool instance_ending) {
  switch (p->first) {
    case kParticleFadeIn:
      // Ending during the fade in only changes the state. Alpha starts to fall from its present
      // value on the next step, without a jump.
      if (instance_ending) {
        p->first = kParticleFadeOut;
      } else {
        const uint32_t a = p->alpha() + p->third;
        // The last increment is cut to the maximum: alpha 56 plus 8 with a maximum of 60 gives 60,
        // and the hold begins.
        if (a >= p->max_alpha) {
          p->set_alpha(p->max_alpha);
          p->first = kParticleHold;
        } else {
          p->set_alpha(a);
        }
      }
      break;
    case kParticleHold:
      // Zero is tested before the decrement because the 16-bit count would otherwise wrap to
      // 65535. A count of 8 holds for eight steps, the eighth of which switches to the fade out.
      if (instance_ending || p->word_low == 0 || --p->word_low == 0) p->first = kParticleFadeOut;
      break;
    default:
      // The test comes before the subtraction so that alpha cannot wrap below 0. The particle is
      // freed on the step that would bring it to 0.
      if (p->fourth >= p->alpha()) return false;
      p->set_alpha(p->alpha() - p->fourth);
      break;
  }
  return true;
}

bool pool_has_acceleration(EffectInstance* e) { return pool(e)->type == 5; }

}  // namespace

int32_t glow_follow_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  const uint8_t fade_out = uint8_t(p->second);
  if (ending(e)) {
    if (fade_out >= p->alpha()) return 0;
    p->set_alpha(p->alpha() - fade_out);
  } else if (p->alpha() < p->max_alpha) {
    const uint32_t a = p->alpha() + p->first;
    p->set_alpha(a > 255 ? 255 : a);
  }
  p->position = apply(p->word(), p->local);
  // The rgb comes from the instance on each step while alpha stays the particle's own, so a new
  // instance colour shows at once without disturbing the fade.
  p->set_rgb(rgb(e->colour));
  return 1;
}

int32_t spark_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  if (!spark_fade(p, ending(e))) return 0;
  add3(p->position, p->local);
  // The velocity changes after the move, so the added rise first counts on the next step.
  p->local.y += 0.02f;
  grow(p, p->second);
  const uint32_t ramp = params(e).ramp;
  // The index stops at 32, after which the spark keeps the ramp's last colour. A ramp of 0 leaves
  // the colour it was born with.
  if (ramp && p->ramp_index < 32) p->set_rgb(fx14_ramp_entry(ramp, p->ramp_index++));
  return 1;
}

int32_t drift_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  // Only a particle with first set runs through its frame list and is freed at the list's end. The
  // others live until alpha or scale reaches 0.
  if (p->first != 0 && !frame_step(e, p)) return 0;
  const int32_t a = int32_t(p->alpha()) + p->second;
  if (a <= 0) return 0;
  p->set_alpha(uint32_t(a > 255 ? 255 : a));
  const int32_t s = int32_t(p->scale) + p->scale_step();
  if (s <= 0) return 0;
  p->scale = uint16_t(s > 0xffff ? 0xffff : s);
  // The word decides what local means: an offset under the matrix at that address, or a velocity
  // when the word is 0.
  if (p->word()) {
    p->position = apply(p->word(), p->local);
  } else {
    add3(p->position, p->local);
    // Type 4 entries have no acceleration slot, so the pool's type must be known before it is
    // read.
    if (pool_has_acceleration(e)) add3(p->local, p->acceleration);
  }
  return 1;
}

int32_t joint_glow_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  p->colour = e->colour;
  if (p->alpha() == 0) return 0;
  joint_world_position(owner_of(e), uint16_t(p->word()), &p->position);
  return 1;
}

int32_t joint_spark_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  p->colour = e->colour;
  if (p->alpha() == 0) return 0;
  if (!frame_step(e, p)) return 0;
  // third chooses the spin: 0 none, odd +2, other values -2. fourth wraps at 256, so a full cycle
  // takes 128 steps.
  if (p->third != 0) p->fourth = uint8_t(p->fourth + ((p->third & 1) ? 2 : -2));
  if (p->word() != kNoJointCode)
    joint_world_position(owner_of(e), uint16_t(p->word()), &p->position);
  else
    add3(p->position, p->local);
  return 1;
}

int32_t chain_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  p->colour = e->colour;
  if (p->alpha() == 0) return 0;
  if (!frame_step(e, p)) return 0;
  // A row above 2 falls back to 0, because row + 1 must stay inside the four points.
  const uint32_t row = p->first < 3 ? p->first : 0;
  const Vec4& a = g_line_points[row];
  const Vec4& b = g_line_points[row + 1];
  const float t = p->t();
  if (t == 0.0f) {
    p->position = a;
  } else if (t == 1.0f) {
    p->position = b;
  } else {
    p->position =
        Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
  }
  p->position.w = 1.0f;
  return 1;
}

int32_t fleck_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  if (!frame_step(e, p)) return 0;
  if (p->flying) {
    Fx14ObjectView owner;
    fx14_object(owner_of(e), &owner);
    if ((g_EffectManager.killed_categories & kFleckKilledCategories) ||
        (owner.flag_word & kFx14ObjFlecksEnd))
      return 0;
    if (p->alpha() < p->max_alpha) {
      const uint32_t a = p->alpha() + p->third;
      p->set_alpha(a > p->max_alpha ? p->max_alpha : a);
    }
    add3(p->position, p->local);
    add3(p->local, p->acceleration);
    grow(p, p->second);
    if (p->flying == 1 && p->ramp_index < 32)
      p->set_rgb(fx14_ramp_entry(fx14_ramp(Fx14Ramp::kFleck1), p->ramp_index));
    else if (p->flying == 2 && p->ramp_index <= 15)
      p->set_rgb(fx14_ramp_entry(fx14_ramp(Fx14Ramp::kFleck2), p->ramp_index));
    ++p->ramp_index;
    return 1;
  }
  // A resting fleck advances its pulse angle by 32 to 47 a step, which swings the scale between 80
  // and 144. Only word_low may be written here, since flying is the third byte of the same word.
  p->word_low = uint16_t(p->word_low + (rng().bits(15) | 0x20));
  p->scale = uint16_t(112.0f + 32.0f * calc_sin(p->word_low));
  p->position = apply(joint_matrix(part_of(e), 0), p->local);
  p->set_rgb(fx14_ramp_entry(fx14_ramp(Fx14Ramp::kPulse), p->ramp_index & 31));
  ++p->ramp_index;
  return 1;
}

int32_t swing_spark_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  if (!spark_fade(p, ending(e))) return 0;
  add3(p->position, p->local);
  p->local.y += 0.03f;
  grow(p, p->second);
  p->set_rgb(fx14_ramp_entry(fx14_ramp(Fx14Ramp::kSwing), p->ramp_index & 63));
  // Moving by 2 over 64 entries, the colour cycle repeats every 32 steps.
  p->ramp_index = uint8_t((p->ramp_index + 2) & 63);
  return 1;
}

int32_t gather_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  // The pool type tells which layout the entry has, so it is tested before the entry is read as a
  // sprite or a streak.
  if (pool(e)->type != 1) {
    Particle* p = as(entry);
    if (p->alpha() <= 4) return 0;
    p->set_alpha(p->alpha() - 4);
    grow(p, p->second);
    p->position = e->position;
    return 1;
  }
  Streak* s = reinterpret_cast<Streak*>(entry);
  s->t += s->speed;
  if (s->t >= 1.0f) return 0;
  if (ending(e)) {
    if (s->life <= 16) return 0;
    s->life = uint8_t(s->life - 16);
  } else {
    // The factor makes the two cases meet: just below t = 0.6 the product is almost 127, the value
    // held from there on.
    s->life = s->t < 0.6f ? uint8_t(s->t * 211.6f) : 127;
  }
  // The older point is copied first. In the reverse order both trailing points would end up equal.
  s->point[2] = s->point[1];
  s->point[1] = s->point[0];
  const float t = s->t;
  const Vec4& a = s->start;
  const Vec4& b = e->position;
  s->point[0] =
      Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
  return 1;
}

int32_t blade_point_step(ParticleEntry* entry) {
  EffectInstance* e = current();
  Particle* p = as(entry);
  p->set_alpha(p->first ? (e->colour >> 24) : 0);
  // A point with first at 0 has alpha 0 but keeps its place in the pool until the instance is
  // ending.
  if (ending(e) && p->alpha() == 0) return 0;
  return 1;
}

}  // namespace fx14
