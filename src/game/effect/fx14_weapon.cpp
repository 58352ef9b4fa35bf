// Family 14 kinds 4-7, 17, 19, 20, 22 and 23: the glows, sparks and flecks of a character's
// weapon, and the spawners that start them.
#include "base/rand.h"
#include "game/effect/fx14.h"
#include "game/effect/fx14_internal.h"
#include "game/stage/area_state.h"

using namespace fx14;

namespace {

// The spawners below hand these to create: the glows of charge and special mode combine
// kWeaponCategory with event_bit(), while the other two values go in unchanged.
constexpr uint32_t kWeaponCategory = 0x3000000;
constexpr uint32_t kEquipCategory = 0x410000;
constexpr uint32_t kBurstCategory = 0x210200;
constexpr uint16_t kAlwaysUpdateArea = 0x301;

// Plain linear blend, a at t = 0 and b at t = 1. The result's w is forced to 1, so it can go
// straight through apply as a point, whatever w the inputs had.
Vec4 mix(const Vec4& a, const Vec4& b, float t) {
  return Vec4{(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z, 1.0f};
}

float distance(const Vec4& a, const Vec4& b) {
  const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return Vu0SqrtAbs(x * x + y * y + z * z);
}

const WeaponRow* row_of(const EffectInstance* e) { return fx14_row(e->parameters[3]); }

bool has_segments(const WeaponRow* row) { return row && row->segment_table && row->segments; }

// The strict comparison matters: blade_sparks takes a random number modulo last_chain -
// first_chain, so equal ends would divide by zero, and reversed ends would wrap the unsigned
// difference.
bool chain_ok(const WeaponRow* row) { return row && row->last_chain > row->first_chain; }

// The row of a blade kind after the owner check; null (the instance killed) without a chain.
const WeaponRow* blade_row(EffectInstance* e) {
  if (!owner_check(e, true)) return nullptr;
  const WeaponRow* row = row_of(e);
  if (chain_ok(row)) return row;
  kill(e);
  return nullptr;
}

// Pair 0 of the row in world space through the part's root matrix.
void segment_world(const EffectInstance* e, const WeaponRow& row, Vec4& a, Vec4& b) {
  // This uses joint 0 whatever the row's joint field says, unlike weapon_glow and weapon_sparks,
  // which transform by row->joint. The row must have passed has_segments first.
  const uint32_t m = joint_matrix(part_of(e), 0);
  a = apply(m, fx14_row_point(row, 0));
  b = apply(m, fx14_row_point(row, 1));
}

bool glow_part_kind(uint8_t kind) {
  return kind == 16 || kind == 17 || kind == 18 || kind == 21 || kind == 27;
}

uint32_t part_pair_colour(uint8_t kind) {
  switch (kind) {
    case 16:
      return 0x1B2A2B;
    case 17:
      return 0x100E2E;
    case 18:
      return 0x401C28;
    case 21:
      return 0x402320;
    default:
      return 0x402633;
  }
}

// Shared construction for the spawners: the character goes to create as the owner and the part
// becomes owner2. It returns null when no instance can be made. Options, ramp and counter are not
// set here, so a caller that needs them writes them afterwards.
EffectInstance* weapon_effect(EffectId id, uint32_t category, GameObject* character,
                              GameObject* part, uint32_t colour, uint8_t end_mode, uint32_t level,
                              uint32_t row, uint32_t part_index) {
  EffectInstance* e = create(id, category, character);
  if (!e) return nullptr;
  e->owner2 = part;
  e->colour = colour;
  Params& q = params(e);
  q.end_mode = end_mode;
  q.level = uint8_t(level);
  q.row = uint8_t(row);
  q.part_index = uint8_t(part_index);
  return e;
}

// Reads the character's level as it is now. Params::level holds the level at spawn, and comparing
// the two is how end mode 1 notices a change.
int32_t level_of(EffectInstance* e) { return character(owner_of(e)).charge_level; }
bool special(EffectInstance* e) {
  return (character(owner_of(e)).state_flags & kFx14SpecialMode) != 0;
}
// Callers do this after visibility(e, true), so that the hide has the last word for the pass. The
// instance stays alive and can show again on a later one.
void hide(EffectInstance* e) { e->flags &= uint16_t(~kEffectVisible); }

// Starts the glow for the new level with the same row and part. The burst is added only on a rise:
// from level 1 to 2 gives blade and burst, from 2 to 1 blade alone. A glow whose options were 0 is
// followed by one with options 0, so the extra glows do not start the blade effects a second time.
void glow_successor(EffectInstance* e, int32_t level) {
  const Params& q = params(e);
  uint32_t options = 0;
  if (q.options) options = kOptionBlade | (level > q.level ? kOptionBurst : 0);
  fx14_spawn_weapon_glow(part_of(e), owner_of(e), options, uint32_t(level), q.row, q.part_index);
}

void sparks_successor(EffectInstance* e, int32_t level) {
  const Params& q = params(e);
  fx14_spawn_weapon_glow(part_of(e), owner_of(e), 1, uint32_t(level), q.row, q.part_index);
}

// The blade kinds' joint-chain position: joint f + i / 4, mixed towards the next by (i mod 4) / 4.
Vec4 chain_point(const GameObject* part, uint32_t first, uint32_t i) {
  // With first = 3 and i = 5, j is 4 and the point lies a quarter of the way from joint 4 to joint
  // 5. The early return on multiples of four matters at the end of the chain: the last point falls
  // on last_chain itself, and the joint after it is not read.
  const uint32_t j = first + i / 4;
  const Vec4 a = joint_position(part, j);
  if (i % 4 == 0) return a;
  return mix(a, joint_position(part, j + 1), float(i % 4) * 0.25f);
}

// The three-phase alpha of blade modes 0-2: up by 4 to 48, hold, down by 4 and end.
void blade_phases(EffectInstance* e, bool hold) {
  // state[2] is the phase and the top byte of the colour is the alpha. From 0 the rise takes 12
  // passes to reach 48, and the fall takes 12 more, the last of which calls start_end. hold is
  // looked at only in phase 1, so a reason to end that appears during the rise waits until full
  // alpha is reached.
  Params& q = params(e);
  uint32_t a = e->colour >> 24;
  switch (e->state[2]) {
    case 0:
      a += 4;
      if (a >= 48) {
        a = 48;
        e->state[2] = 1;
      }
      break;
    case 1:
      if (!hold) e->state[2] = 2;
      break;
    default:
      if (a <= 4) {
        a = 0;
        start_end(e);
      } else {
        a -= 4;
      }
      break;
  }
  (void)q;
  e->colour = (e->colour & 0xffffff) | a << 24;
}

}  // namespace

namespace fx14 {

// Starts two glows and two rings at the weapon's tip, owned by the part rather than the character,
// then plays a sound there. The caller must have checked has_segments, because the tip is read
// from the segment table.
void level_up_burst(EffectInstance* e, const WeaponRow& row) {
  GameObject* part = part_of(e);
  // The tip follows the pairs: with 3 segments, points 0 to 5 are the pairs and point 6 is the
  // tip.
  const Vec4 tip = fx14_row_point(row, 2u * row.segments);
  const uint32_t m = joint_matrix(part, row.joint);
  if (m) {
    const Vec4 axis = emu::to_ptr<Mat4>(m)->row[2];
    const uint32_t angles = calc_vec_to_angles(axis);
    fx14_set_aim_angles(int32_t(angles & 0xffff), int32_t(angles >> 16));
  }
  for (uint32_t i = 0; i < 4; ++i) {
    EffectInstance* f = create(i < 2 ? 0x030E0002 : 0x030E0005, e->category, part);
    if (!f) continue;
    params(f).joint = row.joint;
    // velocity carries the tip in the joint's own space here, not a speed. position, written after
    // the init call, is the same point in world space.
    f->velocity = tip;
    f->colour = e->colour;
    params(f).level = params(e).level;
    if (i < 2)
      fx14_flash_init_glow(f, i);
    else
      fx14_flash_init_ring(f, i - 2);
    f->position = apply(m, tip);
  }
  // The part kind fills the second byte of the sound number, so kind 16 gives 0x27001004.
  play(0x27000004 | uint32_t(kind_of(part)) << 8, apply(m, tip));
}

// The first pass lays sprites along every segment, and later passes only recolour, hide or end
// them. The sprites belong to the joint: each keeps its local point and the address of the joint's
// matrix.
void weapon_glow(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  Params& q = params(e);
  const WeaponRow* row = row_of(e);
  if (e->state[0] == 0) {
    if (!row || !pool_create(e, 4, row->pool_factor < 2 ? 2 : row->pool_factor)) {
      kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    e->state[0] = 1;
    const uint32_t matrix = joint_matrix(part_of(e), row->joint);
    // Largest gap between neighbouring sprites, growing with the size class: class 4 gives 7
    // units.
    const float w = float(row->size_class) * 0.5f + 5.0f;
    for (uint32_t s = 0; has_segments(row) && s < row->segments; ++s) {
      const Vec4 a = fx14_row_point(*row, 2 * s), b = fx14_row_point(*row, 2 * s + 1);
      const float length = distance(a, b);
      // k is the step along the segment as a fraction of its length. At w = 7 a length of 21 gives
      // steps of 1/3 and four sprites, ends included. A segment shorter than w, even one of zero
      // length, gets k = 1 and a sprite at each end, which also avoids dividing by zero. The small
      // margin in the loop test keeps the end sprite when the added steps round to just over 1.
      const float k = length < w ? 1.0f : w / length;
      for (float t = 0; t <= 1.0f + 1e-4f; t += k) {
        Particle* p = alloc(e);
        if (!p) break;
        sprite(p, e, 5, 0, e->colour & 0xffffff, uint16_t(row->size_class * 10 + 80), 0, true);
        p->local = mix(a, b, t > 1.0f ? 1.0f : t);
        p->max_alpha = 48;
        p->first = 4;
        p->second = 4;
        p->set_word(matrix);
        p->position = apply(matrix, p->local);
      }
    }
    // Inside the setup branch, so the burst fires once per instance.
    if ((q.options & kOptionBurst) && has_segments(row)) level_up_burst(e, *row);
  }
  switch (q.end_mode) {
    case 0:
    case 1:
    case 2:
      end_modes(e, glow_successor);
      break;
    case 4: {
      const uint32_t g = g_EffectManager.work.glow_colour;
      // Halves each colour channel and keeps the alpha. The mask drops the bit that the shift
      // pushes into the channel below: 0x8041FF becomes 0x4020FF after the shift and 0x40207F
      // after the mask.
      e->colour = (e->colour & 0xff000000) | ((g >> 1) & 0x7f7f7f);
      break;
    }
    default:
      break;
  }
  visibility(e, true);
  // The special-mode glow gives way while the character has a charge level. Its particles are
  // still stepped, so it can reappear once the level is back at 0.
  if (q.end_mode == 2 && level_of(e) != 0) hide(e);
  end_when_empty(e, each(e, glow_follow_step));
}

void weapon_sparks(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  Params& q = params(e);
  const WeaponRow* row = row_of(e);
  if (e->state[0] == 0) {
    // Room for four sparks per unit of pool_factor, with a factor of 0 counted as 1: a factor of 3
    // gives 12.
    if (!row || !pool_create(e, 4, uint16_t(4 * (row->pool_factor < 1 ? 1 : row->pool_factor))))
      return;
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    e->state[0] = 1;
  }
  end_modes(e, sparks_successor);
  // Once the effect is ending no sparks are added. Those already in the pool run on through
  // spark_step until end_when_empty finds none.
  if (!ending(e) && has_segments(row)) {
    Random rnd = rng();
    const uint32_t matrix = joint_matrix(part_of(e), row->joint);
    const bool halves = row->flags & kRowAlternateHalves;
    for (uint32_t s = 0; s < row->segments; ++s) {
      // For rows with the flag, state[2] flips between 0 and 1 each emitting pass, so even and odd
      // segments take turns and each gets a spark every second pass.
      if (halves && (s & 1) != e->state[2]) continue;
      Particle* p = alloc(e);
      if (!p) break;
      const Vec4 a = fx14_row_point(*row, 2 * s), b = fx14_row_point(*row, 2 * s + 1);
      rising_spark(p, e, rnd, apply(matrix, mix(a, b, rnd.r())), 56, 3);
    }
    e->state[2] ^= 1;
  }
  visibility(e, true);
  if (q.end_mode == 2 && level_of(e) != 0) hide(e);
  end_when_empty(e, each(e, spark_step));
}

// Keeps a row of sprites along the part's joint chain and places them anew on each visible pass,
// so they follow the blade as it bends. End modes 0 to 2 fade through blade_phases; the others
// stay at full alpha and are shown only while the character is uncharged and out of special mode.
void blade_glow(EffectInstance* e) {
  const WeaponRow* row = blade_row(e);
  if (!row) return;
  Params& q = params(e);
  const uint32_t f = row->first_chain, l = row->last_chain;
  if (e->state[0] == 0) {
    q.chain_length = uint8_t(l - f);
    // Four points per link plus the closing one: a chain from joint 2 to joint 5 has 13.
    q.point_count = uint16_t(4 * (l - f) + 1);
    if (!pool_create(e, 6, q.point_count)) return;
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    // Modes from 3 up do not run blade_phases, so they must start at the full alpha of 48. The
    // fading modes start at 0.
    e->colour = (e->colour & 0xffffff) | (q.end_mode >= 3 ? 48u << 24 : 0);
    for (uint32_t i = 0; i < q.point_count; ++i) {
      Particle* p = alloc(e);
      if (!p) break;
      sprite(p, e, 5, 0, e->colour, uint16_t(row->size_class * 8 + 96), 0, true);
      p->first = 0;
    }
    e->state[0] = 1;
  }
  visibility(e, true);
  const bool idle_shown = !special(e) && level_of(e) == 0;
  if (!ending(e)) {
    switch (q.end_mode) {
      case 0:
        // The order of the test matters: the counter goes down only in the hold phase, so the
        // spawner's frame count measures time at full alpha and leaves out the fades.
        blade_phases(e, e->state[2] != 1 || --q.counter > 0);
        break;
      case 1:
        // No successor is started here. When the level changes, the weapon glow's own successor
        // starts new blade effects through fx14_spawn_weapon_glow while this one fades out.
        blade_phases(e, level_of(e) == q.level);
        break;
      case 2: {
        // end_counter goes up only on passes outside special mode, and the tenth such pass
        // releases the hold. Passes during the rise count too, since hold is worked out on every
        // pass.
        const bool hold = special(e) || ++q.end_counter < 10;
        blade_phases(e, hold);
        if (level_of(e) != 0) hide(e);
        break;
      }
      case 5:
        if (!idle_shown) hide(e);
        // The index comes from the manager's pass counter, not from the instance, so all blades in
        // this mode pulse in step. The mask matches the ramp's 32 entries.
        e->colour = (e->colour & 0xff000000) | fx14_ramp_entry(fx14_ramp(Fx14Ramp::kPulse),
                                                               g_EffectManager.update_passes & 31);
        break;
      default:
        if (!idle_shown) hide(e);
        break;
    }
  }
  if (e->flags & kEffectVisible) {
    GameObject* part = part_of(e);
    ParticlePool* pl = pool(e);
    Vec4 last{};
    for (uint32_t i = 0; i < q.point_count && i < pl->count; ++i) {
      Particle* p = reinterpret_cast<Particle*>(particle_entry(pl, uint16_t(i)));
      p->position = chain_point(part, f, i);
      p->first = 0;
      // Thins out points that bunch up where joints lie close together. last is the last point
      // kept, not the previous one, so small gaps add up: with min_spacing 4 and points 1.5 apart
      // in a line, point 1 (2.25) is dropped and point 2 (9) is kept. min_spacing is already
      // squared, hence the squared distance.
      if (i == 0 || calc_vec_distance_sq(p->position, last) > row->min_spacing) {
        p->first = 1;
        last = p->position;
      }
    }
  }
  end_when_empty(e, each(e, blade_point_step));
}

void blade_sparks(EffectInstance* e) {
  const WeaponRow* row = blade_row(e);
  if (!row) return;
  Params& q = params(e);
  const uint32_t f = row->first_chain, l = row->last_chain;
  if (e->state[0] == 0) {
    if (!pool_create(e, 4, uint16_t(16 * (l - f) + 8))) return;
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    e->state[0] = 1;
  }
  // There is no successor callback, because the weapon glow's successor also starts the new blade
  // sparks.
  end_modes(e, nullptr);
  if (!ending(e)) {
    Random rnd = rng();
    GameObject* part = part_of(e);
    // One spark per four links and at least one: 9 links give 2 a pass.
    const uint32_t n = (l - f) / 4 < 1 ? 1 : (l - f) / 4;
    for (uint32_t i = 0; i < n; ++i) {
      Particle* p = alloc(e);
      if (!p) break;
      // k picks a link, not a joint. It is at most l - f - 1, so joint f + k + 1 does not pass
      // last_chain.
      const uint32_t k = rnd.value() % (l - f);
      const Vec4 a = joint_position(part, f + k), b = joint_position(part, f + k + 1);
      rising_spark(p, e, rnd, mix(a, b, rnd.r()), 56, 3);
    }
  }
  visibility(e, true);
  if (q.end_mode == 2 && level_of(e) != 0) hide(e);
  end_when_empty(e, each(e, spark_step));
}

// Stands in for a glow that is not drawn: it fires the burst on its first pass and starts the
// successor when the level changes. It makes no particles, so it handles the end modes itself and
// kills the instance at once instead of waiting for a pool to empty.
void weapon_glow_hidden(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  Params& q = params(e);
  e->flags &= uint16_t(~kEffectVisible);
  if (e->state[0] == 0) {
    e->state[0] = 1;
    const WeaponRow* row = row_of(e);
    if ((q.options & kOptionBurst) && has_segments(row)) level_up_burst(e, *row);
  }
  switch (q.end_mode) {
    case 0:
      if (--q.counter <= 0) kill(e);
      break;
    case 1: {
      const int32_t level = level_of(e);
      if (level != q.level) {
        // A drop to level 0 ends the chain of glows: nothing follows this instance.
        if (level != 0) glow_successor(e, level);
        kill(e);
      }
      break;
    }
    case 2:
      if (!special(e) && ++q.end_counter >= 10) kill(e);
      break;
    default:
      break;
  }
}

void weapon_flecks(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  const WeaponRow* row = row_of(e);
  if (!has_segments(row)) {
    kill(e);
    return;
  }
  GameObject* part = part_of(e);
  Random rnd = rng();
  // Setup lays one layer of flecks along the segment, at most 3.5 units apart, with flying = 0.
  // The loop further down adds loose ones with flying = 1 on every pass. Both share the pool and
  // fleck_step.
  if (e->state[0] == 0) {
    if (!pool_create(e, 5, 128)) return;
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    e->state[0] = 1;
    const Vec4 a = fx14_row_point(*row, 0), b = fx14_row_point(*row, 1);
    const float length = distance(a, b);
    const float k = length > 3.5f ? 3.5f / length : 1.0f;
    uint32_t count = 0;
    for (float t = 0; t <= 1.0f + 1e-4f; t += k, ++count) {
      Particle* p = alloc(e);
      if (!p) break;
      sprite(p, e, 1, rnd.bits(15), 0x18000000, 112, uint16_t(count & 1), false);
      p->local = mix(a, b, t > 1.0f ? 1.0f : t);
      p->flying = 0;
      p->first = 0;
      p->word_low = uint16_t(rnd.bits(0xfff));
      p->ramp_index = uint8_t(rnd.bits(31));
      p->position = apply(joint_matrix(part, 0), p->local);
    }
  }
  Vec4 a, b;
  segment_world(e, *row, a, b);
  Fx14ObjectView pv;
  fx14_object(part, &pv);
  const uint32_t n = pv.fleck_limit ? 1 : 4;
  for (uint32_t i = 0; i < n; ++i) {
    Particle* p = alloc(e);
    if (!p) break;
    p->max_alpha = uint8_t(rnd.bits(7) | 0x18);
    // C++ leaves the order in which arguments are evaluated open, so the draws are made in their
    // own statements. At most one is left inside the sprite call, which keeps the random sequence
    // fixed.
    const uint16_t scale = uint16_t(rnd.bits(31) + 80);
    const uint16_t rotation = uint16_t(rnd.bits(0xfff));
    sprite(p, e, 2, rnd.bits(3), 0, scale, rotation, true);
    float t = rnd.r();
    // Every second fleck is moved into the half nearer b: a t of 0.2 becomes 0.6. When fleck_limit
    // allows just one fleck, it is spread over the whole segment.
    if (i & 1) t = t * 0.5f + 0.5f;
    p->position = mix(a, b, t);
    p->position.x += (rnd.r() - 0.5f) * 10;
    p->position.y += (rnd.r() - 0.5f) * 10;
    p->position.z += (rnd.r() - 0.5f) * 10;
    const float vx = (rnd.r() - 0.5f) * 0.8f, vy = rnd.r() * 0.4f + 0.4f;
    p->local = Vec4{vx, vy, (rnd.r() - 0.5f) * 0.8f, 0};
    p->acceleration = Vec4{0, 0.04f, 0, 0};
    p->flying = 1;
    p->second = 6;
    p->third = 16;
    p->ramp_index = uint8_t(rnd.bits(15));
  }
  visibility(e, true);
  end_when_empty(e, each(e, fleck_step));
}

// velocity and acceleration are storage here: they hold the segment's two ends from the previous
// pass, and state[2] says whether they are valid. Sparks are spread between the old and the new
// segment, so a fast swing leaves a filled trail rather than separate lines.
void swing_sparks(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  Params& q = params(e);
  const WeaponRow* row = row_of(e);
  if (e->state[0] == 0) {
    if (!pool_create(e, 4, 256)) return;
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    e->blend = q.end_mode == 1 ? 1 : 0;
    q.frame_list = q.end_mode == 1 ? 3 : 2;
    e->state[0] = 1;
  }
  const bool active = q.end_mode != 0 || (character(owner_of(e)).state_flags & kFx14SwingActive);
  if (active && has_segments(row)) {
    Random rnd = rng();
    Vec4 a, b;
    segment_world(e, *row, a, b);
    const bool kept = e->state[2] != 0;
    // Only the first active pass in end mode 0 gets here, so each swing has one impact effect,
    // placed by joint 10 of the owner.
    if (!kept && q.end_mode == 0) {
      const Vec4 at = apply(joint_matrix(owner_of(e), 10), Vec4{0, 9, 14, 1});
      fx08_spawn_impact(&at, e->category, 0x01000000, 6);
    }
    const Vec4 old_a = kept ? e->velocity : a, old_b = kept ? e->acceleration : b;
    // The count grows with how far end b has moved: 50 units give 1 + 3 = 4 sparks. On the first
    // pass the old ends equal the new ones, so the count is 1.
    const uint32_t n = 1 + uint32_t(0.06f * distance(b, old_b));
    for (uint32_t i = 0; i < n; ++i) {
      Particle* p = alloc(e);
      if (!p) break;
      const float t = rnd.r();
      Vec4 at = mix(a, b, t);
      // Spark 0 stays on the current segment. The others slide a random way back towards the same
      // t on the old segment.
      if (i > 0) at = mix(at, mix(old_a, old_b, t), rnd.r());
      p->max_alpha = uint8_t(rnd.bits(7) + 20);
      const uint16_t scale = uint16_t(rnd.bits(15) + 56);
      const uint16_t rotation = uint16_t(rnd.bits(0xfff) ^ 0xca9);
      sprite(p, e, q.frame_list, 0, 0, scale, rotation, true);
      p->position = at;
      const float vx = (rnd.r() - 0.5f) * 0.08f, vy = rnd.r() * 0.08f + 0.08f;
      p->local = Vec4{vx, vy, (rnd.r() - 0.5f) * 0.08f, 0};
      p->first = kParticleFadeIn;
      p->second = int8_t(rnd.bits(1) | 2);
      p->third = uint8_t(rnd.bits(1) | 8);
      p->fourth = uint8_t(rnd.bits(1) + 1);
      p->word_low = uint16_t(rnd.bits(7) + 12);
      p->ramp_index = uint8_t(rnd.bits(63));
    }
    e->velocity = a;
    e->acceleration = b;
    e->state[2] = 1;
  } else {
    // Forgetting the old ends keeps the next swing from drawing a trail back to where this one
    // stopped, and lets its impact fire again.
    e->state[2] = 0;
  }
  visibility(e, true);
  end_when_empty(e, each(e, swing_spark_step));
}

// Runs in stages held in state[0]: 1 waits out a delay, 2 emits flecks away from the owner's joint
// 10 until the counter runs out, and then the pool drains. As in swing_sparks, velocity and
// acceleration store the previous ends of the line that emits.
void weapon_burst(EffectInstance* e) {
  if (!owner_check(e, true)) return;
  Params& q = params(e);
  const bool first_kind = uint8_t(e->id >> 24) == 22;
  const WeaponRow* row = row_of(e);
  GameObject* part = part_of(e);
  // Kind 22 emits along the weapon row's first segment, the other kind along the line between
  // joints 17 and 9 of the part.
  auto segment = [&](Vec4& a, Vec4& b) {
    if (first_kind) {
      if (row) segment_world(e, *row, a, b);
    } else {
      a = joint_position(part, 17);
      b = joint_position(part, 9);
    }
  };
  auto ring = [&](uint32_t index) {
    EffectInstance* r = effect_create(0x030E0005, e->category);
    if (!r) return;
    r->position = joint_position(owner_of(e), 10);
    fx14_flash_init_burst_ring(r, index);
  };
  if (e->state[0] == 0) {
    if (!pool_create(e, 5, 256)) return;
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    q.counter = first_kind ? 9 : 24;
    e->state[0] = 1;
  }
  if (e->state[0] == 1) {
    if (--q.counter <= 0) {
      // Stores the ends one pass before emission starts, so the first emitting pass already has an
      // old line to measure movement against.
      segment(e->velocity, e->acceleration);
      q.counter = first_kind ? 15 : 6;
      e->state[0] = 2;
      e->state[2] = 0;
      e->state[3] = 0;
      if (first_kind) {
        ring(0);
        e->state[2] = 1;
      }
    }
  } else if (e->state[0] == 2 && !ending(e)) {
    // Ring 0 was started at the end of the delay. state[2] is the next ring's index and state[3]
    // counts emitting passes without being reset, so ring 1 comes on pass 5 and ring 2 on pass 10,
    // within the 15 passes of emission.
    if (first_kind && e->state[2] < 3 && ++e->state[3] == 5 * e->state[2]) ring(e->state[2]++);
    Random rnd = rng();
    Vec4 a, b;
    segment(a, b);
    const Vec4 old_a = e->velocity, old_b = e->acceleration;
    const Vec4 centre = joint_position(owner_of(e), 10);
    // At least five flecks, plus more for the distance end a has moved: 40 units give 5 + 6 = 11.
    // The first five lie on the current line and the rest fill the area swept since the last pass.
    const uint32_t n = 5 + uint32_t(0.15f * distance(a, old_a));
    for (uint32_t i = 0; i < n; ++i) {
      Particle* p = alloc(e);
      if (!p) break;
      p->max_alpha = uint8_t(rnd.bits(7) | 0x28);
      const uint16_t scale = uint16_t(rnd.bits(31) + 80);
      const uint16_t rotation = uint16_t(rnd.bits(0xfff));
      sprite(p, e, 2, 4 + rnd.bits(3), 0, scale, rotation, true);
      const float t = frand_value(rand_int32());
      Vec4 at = mix(a, b, t);
      if (i > 4) at = mix(at, mix(old_a, old_b, t), frand_value(rand_int32()));
      p->position = at;
      Vec4 d{at.x - centre.x, at.y - centre.y, at.z - centre.z, 0};
      Vec4 u = Vec4{0, 1, 0, 0};
      Vu0NormalizeVector(u, d);
      // Speed is between 9 and 13.5, directed away from the centre. The acceleration set below is
      // 4.5% of that starting velocity, pointing back against it.
      const float speed = rnd.r() * 4.5f + 9.0f;
      p->local = Vec4{u.x * speed, u.y * speed, u.z * speed, 0};
      p->acceleration = Vec4{-0.045f * p->local.x, -0.045f * p->local.y, -0.045f * p->local.z, 0};
      p->flying = 2;
      p->ramp_index = uint8_t(rnd.bits(7));
      p->second = int8_t(rnd.bits(7) | 0x18);
      p->third = uint8_t(rnd.bits(3) | 0x14);
    }
    e->velocity = a;
    e->acceleration = b;
    if (--q.counter <= 0) start_end(e);
  }
  visibility(e, true);
  end_when_empty(e, each(e, fleck_step));
}

}  // namespace fx14

namespace {

struct WeaponOf {
  int32_t status;  // -1 no weapon, 0 no part, 1 found
  GameObject* part;
  uint8_t part_kind, row, part_index;
  Fx14CharacterView c;
};

// Looks up the weapon and its part in one step. Below status 1 the part is null, so callers test
// status first; the character view is filled in every case.
WeaponOf weapon_of(GameObject* character) {
  WeaponOf w{-1, nullptr, 0, 0, 0, fx14::character(character)};
  const int32_t packed = fx14_weapon_row(character);
  if (packed < 0) return w;
  w.part_kind = fx14_row_part_kind(packed);
  w.row = fx14_row_number(packed);
  w.part_index = fx14_row_part_index(packed);
  w.part = fx14_part_find(character, w.part_kind, 0);
  w.status = w.part ? 1 : 0;
  return w;
}

bool row_ok(uint32_t row) { return row < kFx14WeaponRows; }

// Some spawners compute rows by adding an offset, such as row + 14, which can pass the last row,
// 41. Such a row is refused here and no blade effect is made for it.
bool blade_row_ok(uint32_t row) { return row_ok(row) && chain_ok(fx14_row(row)); }

}  // namespace

// The low four bits of mode choose the colour, category and end mode; 0x10 asks for the blade glow
// and 0x20 for the blade sparks. Returns the weapon's status and the last instance made, so the
// sparks when both succeed. A status of 1 with a null instance means the weapon exists but nothing
// was started.
Fx14WeaponSpawn fx14_spawn_part_pair(GameObject* character, uint32_t mode, uint32_t level,
                                     uint16_t frames) {
  const WeaponOf w = weapon_of(character);
  if (w.status <= 0) return {w.status, nullptr};
  if (!glow_part_kind(w.part_kind)) return {1, nullptr};
  const uint32_t m = mode & 15;
  uint32_t colour = part_pair_colour(w.part_kind), ramp = 0;
  uint32_t category = kWeaponCategory | event_bit();
  if (m == 1) {
    colour = kFx14LevelColours[level & 3];
    ramp = fx14_level_ramp(level & 3);
  } else if (m == 2) {
    colour = 0x402633;
  } else if (m >= 3) {
    category = kEquipCategory;
  }
  EffectInstance* last = nullptr;
  auto made = [&](EffectInstance* e) {
    if (!e) return;
    params(e).ramp = ramp;
    params(e).counter = int16_t(frames);
    last = e;
  };
  const bool blade = blade_row_ok(w.row);
  // Mode 3 gets its glow without the 0x10 bit, and the test further down denies it sparks. Part
  // kind 16 keeps a fixed colour in end mode 3, while the others pulse in end mode 5.
  if (blade && (m == 3 || (mode & 0x10))) {
    uint8_t end_mode = uint8_t(m);
    if (m == 3) end_mode = w.part_kind == 16 ? 3 : 5;
    EffectInstance* e = weapon_effect(0x060E0002, category, character, w.part, colour, end_mode,
                                      level, w.row, w.part_index);
    if (e && m == 3 && area_current_code() == kAlwaysUpdateArea) e->flags |= kEffectAlwaysUpdate;
    made(e);
  }
  if (blade && m != 3 && (mode & 0x20))
    made(weapon_effect(0x070E0005, category, character, w.part, colour, uint8_t(m), level, w.row,
                       w.part_index));
  return {1, last};
}

// A non-zero second asks for the burst, which only part kinds 4 and 27 have; otherwise the lasting
// effects are started. Kinds 57 and 58 get two, and the returned instance is the later one that
// could be made.
Fx14WeaponSpawn fx14_spawn_player_weapon_set(GameObject* character, int32_t second) {
  const WeaponOf w = weapon_of(character);
  if (w.status <= 0) return {w.status, nullptr};
  EffectInstance* last = nullptr;
  auto make = [&](EffectId id, uint32_t category, uint32_t colour, uint8_t end_mode) {
    if (EffectInstance* e = weapon_effect(id, category, character, w.part, colour, end_mode, 0,
                                          w.row, w.part_index))
      last = e;
  };
  if (second) {
    if (w.part_kind == 4) make(0x160E0007, kBurstCategory, 0, 0);
    if (w.part_kind == 27) make(0x170E0007, kBurstCategory, 0, 0);
  } else if (w.part_kind == 4) {
    make(0x130E0007, kEquipCategory, 0x402633, 0);
  } else if (w.part_kind == 57) {
    make(0x040E0002, kEquipCategory, 0x231E19, 4);
    make(0x140E0007, kEquipCategory, 0, 0);
  } else if (w.part_kind == 58) {
    make(0x040E0002, kEquipCategory, 0x000018, 3);
    make(0x140E0007, kEquipCategory, 0, 1);
  }
  return {1, last};
}

void fx14_spawn_weapon_glow(GameObject* part, GameObject* character, uint32_t options,
                            uint32_t level, uint32_t row, uint32_t part_index) {
  if (!row_ok(row)) return;
  const uint8_t part_kind = kind_of(part);
  const uint32_t low = options & 15;
  // The low digit of options picks the kind and bank: options 0xC0 gives id 0x040E0002 and options
  // 1 gives 0x050E0005. For part kinds 57 and 58 the kinds become 17 and 18.
  const uint32_t kind = low + ((part_kind == 57 || part_kind == 58) ? 17 : 4);
  const uint32_t bank = low == 1 ? 5 : 2;
  const uint32_t category = kWeaponCategory | event_bit();
  const uint32_t colour = kFx14LevelColours[level & 3];
  const uint32_t ramp = fx14_level_ramp(level & 3);
  if (EffectInstance* e = weapon_effect(kind << 24 | 0x0E0000 | bank, category, character, part,
                                        colour, 1, level, row, part_index)) {
    // Only the high digit is kept. glow_successor tests it later to decide whether the next glow
    // brings blade effects with it.
    params(e).options = uint8_t(options & 0xf0);
    params(e).ramp = bank == 5 ? ramp : 0;
  }
  if (!glow_part_kind(part_kind) || !(options & kOptionBlade)) return;
  auto pair = [&](uint32_t r) {
    if (!blade_row_ok(r)) return;
    weapon_effect(0x060E0002, category, character, part, colour, 1, level, r, part_index);
    if (part_kind == 16 || part_kind == 27) return;
    if (EffectInstance* s =
            weapon_effect(0x070E0005, category, character, part, colour, 1, level, r, part_index))
      params(s).ramp = ramp;
  };
  pair(row);
  // Part kind 21 has a second chain, described 14 rows further on.
  if (part_kind == 21) pair(row + 14);
}

// The counterpart of fx14_spawn_weapon_glow for special mode: everything starts in end mode 2 at
// level 0. Part kind 4 gets no weapon sparks, and kinds 16 and 27 get no blade sparks.
void fx14_spawn_special_glow(GameObject* part, GameObject* character, uint32_t options,
                             uint32_t row, uint32_t part_index) {
  const WeaponRow* r = row_ok(row) ? fx14_row(row) : nullptr;
  if (!r) return;
  const uint8_t part_kind = kind_of(part);
  const uint32_t category = kWeaponCategory | event_bit();
  const uint32_t colour = (r->flags & kRowSpecialColour) ? 0x402633 : 0x60394D;
  if (EffectInstance* e =
          weapon_effect(0x040E0002, category, character, part, colour, 2, 0, row, part_index))
    params(e).options = uint8_t(options & 0xf0);
  if (part_kind != 4)
    weapon_effect(0x050E0005, category, character, part, 0x402633, 2, 0, row, part_index);
  if (!glow_part_kind(part_kind) || !(options & kOptionBlade)) return;
  auto pair = [&](uint32_t n) {
    if (!blade_row_ok(n)) return;
    weapon_effect(0x060E0002, category, character, part, colour, 2, 0, n, part_index);
    if (part_kind != 16 && part_kind != 27)
      weapon_effect(0x070E0005, category, character, part, colour, 2, 0, n, part_index);
  };
  pair(row);
  if (part_kind == 21) pair(row + 14);
}

// The main row gets a glow with the high option bits and a spark effect. Some weapon types have
// more rows, found by adding an offset to the subtype: type 8 with subtype 2 also uses rows 28 and
// 31. Those get options 0 and 1, so they add no burst or blade effects.
void fx14_spawn_charge_glows(GameObject* character, uint32_t level) {
  const WeaponOf w = weapon_of(character);
  if (w.status <= 0) return;
  fx14_spawn_weapon_glow(w.part, character, 0xC0, level, w.row, w.part_index);
  fx14_spawn_weapon_glow(w.part, character, 1, level, w.row, w.part_index);
  auto both = [&](GameObject* part, uint32_t row, uint32_t part_index) {
    if (!part) return;
    fx14_spawn_weapon_glow(part, character, 0, level, row, part_index);
    fx14_spawn_weapon_glow(part, character, 1, level, row, part_index);
  };
  const uint32_t sub = w.c.weapon_sub;
  switch (w.c.weapon_type) {
    case 4:
      both(fx14_part_find(character, 1, 1), sub + 3, 1);
      break;
    case 8:
      both(w.part, sub + 26, w.part_index);
      both(w.part, sub + 29, w.part_index);
      break;
    case 9:
      both(w.part, sub + 35, w.part_index);
      break;
    default:
      break;
  }
}

// Uses the same extra rows as fx14_spawn_charge_glows, so the two switches must change together.
// Bit 0x80 is forced on for the main row and cleared for the extra ones.
void fx14_spawn_special_glows(GameObject* character, uint32_t mode) {
  const WeaponOf w = weapon_of(character);
  if (w.status <= 0) return;
  fx14_spawn_special_glow(w.part, character, mode | 0x80, w.row, w.part_index);
  const uint32_t options = mode & ~0x80u;
  const uint32_t sub = w.c.weapon_sub;
  auto one = [&](GameObject* part, uint32_t row, uint32_t part_index) {
    if (part) fx14_spawn_special_glow(part, character, options, row, part_index);
  };
  switch (w.c.weapon_type) {
    case 4:
      one(fx14_part_find(character, 1, 1), sub + 3, 1);
      break;
    case 8:
      one(w.part, sub + 26, w.part_index);
      one(w.part, sub + 29, w.part_index);
      break;
    case 9:
      one(w.part, sub + 35, w.part_index);
      break;
    default:
      break;
  }
}
