// Family 14 kinds 8-12, 21, 24 and 25: whole-body glows around a character and the gathering at
// its hand for a special move, with the spawners the character code calls.
#include "game/effect/fx14.h"
#include "game/effect/fx14_internal.h"
#include "game/effect/joint_position.h"

using namespace fx14;

namespace {

// Makes glows that follow a character's joints, sparks that leave them, and the gathering at joint
// 10. Each update checks the owner first, creates its pool in state 0, then moves the alpha
// through its phases and last steps the particles. Fixed glows and sparks take their joints from
// the owner's glow list, while aura_start and aura_phases give the longer auras a common fade-in,
// hold and fade-out. The spawners at the end choose the effect and pass its variant in end_mode
// and its length in counter.
constexpr uint32_t kBodyCategory = 0x1000000;
constexpr uint32_t kTintCategory = 0x10000;
constexpr uint32_t kBurstCategory = 0x4000004;
constexpr uint32_t kAuraColour = 0xA06080;
constexpr uint32_t kSparksPerUpdate = 6;

struct GlowList {
  Fx14GlowJoints joints;
  uint32_t count;
  uint32_t offset;  // added to the scale-table index
};

GlowList glow_list(const EffectInstance* e, bool kind_offset) {
  GlowList g{fx14_glow_joints(owner_of(e)), 0, 0};
  g.count = g.joints.count;
  // An unreadable list counts as empty, so the loops over count read nothing. joint_index makes no
  // check of its own and needs j below count.
  if (!g.joints.indices || !emu::mem_range_ok(g.joints.indices, g.count)) g.count = 0;
  // Owners of kind 1 use the second half of the scale table when the caller asks for it.
  if (kind_offset && kind_of(owner_of(e)) == 1) g.offset = kFx14SecondHalf;
  return g;
}

uint8_t joint_index(const GlowList& g, uint32_t j) {
  return *emu::to_ptr<uint8_t>(g.joints.indices + j);
}

// Answers 0 when the code table is absent or the entry cannot be read.
uint32_t joint_code(const GlowList& g, uint32_t index) {
  const uint32_t at = g.joints.codes + 4 * index;
  return g.joints.codes && emu::mem_range_ok(at, 4) ? *emu::to_ptr<uint32_t>(at) : 0;
}

uint16_t scale_of(const GlowList& g, uint32_t index, bool second) {
  return fx14_scale(index + g.offset, second);
}

// Values above 255 are held at 255 so that they cannot spill out of the top byte. The colour has
// to be set before this, as assigning a colour afterwards would replace the alpha.
void set_alpha(EffectInstance* e, uint32_t a) {
  e->colour = (e->colour & 0xffffff) | (a > 255 ? 255 : a) << 24;
}

// One fixed glow per listed joint.
void fixed_glows(EffectInstance* e, const GlowList& g, uint32_t list, bool random_record,
                 bool second, int32_t extra, float factor, bool turned, bool spin) {
  Random rnd = rng();
  for (uint32_t j = 0; j < g.count; ++j) {
    Particle* p = alloc(e);
    // A full pool ends the loop, and the joints left in the list get no glow.
    if (!p) break;
    const uint8_t index = joint_index(g, j);
    const uint32_t record = random_record ? 10 + rnd.bits(7) : 0;
    // The table value is multiplied first and extra added after it, so extra itself is not scaled.
    const uint16_t scale = uint16_t(float(scale_of(g, index, second)) * factor + float(extra));
    sprite(p, e, list, record, e->colour, scale, turned ? 0 : uint16_t(index & 1), turned);
    p->first = uint8_t(j);
    p->set_word(joint_code(g, index));
    p->third = 0;
    if (spin) {
      // The top bit is always set and the lowest bit follows the joint index, even or odd; the
      // bits between are random.
      p->third = uint8_t(rnd.bits(0xfe) | (index & 1) | 0x80);
      p->fourth = uint8_t(rnd.bits(0xff));
    }
    // The low 16 bits of the word stored just above name the joint, so the word has to be set
    // first.
    joint_world_position(owner_of(e), uint16_t(p->word()), &p->position);
  }
}

// Moving sparks from listed joints, walking the list by an eighth of it each time.
void moving_sparks(EffectInstance* e, const GlowList& g, float jitter, float spread, float rise,
                   float factor, bool spin) {
  const uint32_t n = g.count;
  // An empty list makes no sparks; a short one steps by one joint.
  if (n == 0) return;
  const uint32_t step = n / 8 > 0 ? n / 8 : 1;
  Random rnd = rng();
  for (uint32_t i = 0; i < kSparksPerUpdate; ++i) {
    Particle* p = alloc(e);
    if (!p) break;
    uint32_t k = e->state[3];
    // With 20 joints the step is 2 and the walk moves on by 2 or 3, so from 18 it wraps to 0 or 1.
    // With 7 joints the step is 1 and the random part is 0.
    k = (k + step + rnd.value() % step) % n;
    // The place in the list is kept between updates in one byte, so the next six sparks carry on
    // from here.
    e->state[3] = uint8_t(k);
    const uint8_t index = joint_index(g, k);
    const uint32_t bits = rnd.bits(3);
    const uint16_t scale = uint16_t(float(scale_of(g, index, false)) * factor + rnd.bits(31));
    // One draw of 0 to 3 picks both values: 2 gives list 6 and record 7.
    sprite(p, e, 6 + (bits & 1), 6 + (bits >> 1), e->colour, scale, uint16_t(rnd.bits(1)), false);
    Vec4 at;
    joint_world_position(owner_of(e), uint16_t(joint_code(g, index)), &at);
    at.x += (rnd.r() - 0.5f) * jitter;
    at.y += (rnd.r() - 0.5f) * jitter;
    at.z += (rnd.r() - 0.5f) * jitter;
    p->position = at;
    const float vx = (rnd.r() - 0.5f) * spread, vy = rise * rnd.r();
    p->local = Vec4{vx, vy, (rnd.r() - 0.5f) * spread, 0};
    // A spark starts at a joint but is not tied to it afterwards; it moves by the velocity in
    // local.
    p->set_word(kNoJointCode);
    p->first = uint8_t(k);
    p->third = 0;
    if (spin) {
      p->third = uint8_t(rnd.bits(0xfe) | (index & 1) | 0x80);
      p->fourth = uint8_t(rnd.bits(0xff));
    }
  }
}

// Fade-in (end mode 2), hold and fade-out of kinds 9-12: state 1 holds (after the hold count,
// until the special mode ends), state 2 fades out over 10 updates and ends.
void aura_phases(EffectInstance* e, uint32_t full) {
  Params& q = params(e);
  // Once the effect is ending its counters are left alone, so end_counter is not taken below 0.
  if (ending(e)) return;
  if (e->state[0] == 1) {
    if (e->state[2] < 10) {
      ++e->state[2];
      // With a full alpha of 31 the counts 1, 5 and 10 give 3, 15 and 31.
      set_alpha(e, full * e->state[2] / 10);
    }
    if (q.counter > 0) --q.counter;
    // Both conditions are needed: the hold count has run out and the owner has left the special
    // mode. While that mode lasts the aura stays, however long ago the count ended.
    if (q.counter <= 0 && !(character(owner_of(e)).state_flags & kFx14SpecialMode)) {
      q.end_counter = 10;
      // The fade-out runs in state 3, ten updates from the one after this: a full alpha of 31 goes
      // to 27, 24 and on to 0.
      e->state[0] = 3;
    }
  } else if (e->state[0] == 3) {
    --q.end_counter;
    set_alpha(e, full * q.end_counter / 10);
    if (q.end_counter == 0) start_end(e);
  }
}

void aura_start(EffectInstance* e, uint32_t colour, uint32_t full, int16_t depth_bias) {
  Params& q = params(e);
  e->flags |= kEffectVisible;
  e->colour = colour;
  e->depth_bias = depth_bias;
  // End mode 2 fades in over 10 updates; the others start faded in.
  e->state[2] = q.end_mode == 2 ? 0 : 10;
  set_alpha(e, q.end_mode == 2 ? 0 : full);
  // The hold of 150 outlasts the ten updates of fade-in. With 1, the aura can begin to fade on its
  // first update if the special mode is off.
  q.counter = q.end_mode == 2 ? 150 : 1;
  e->state[0] = 1;
}

// The child gets the same end mode, category and owner, so its fade-in matches its parent's.
void child(EffectInstance* e, EffectId id) {
  if (EffectInstance* c = create(id, e->category, owner_of(e)))
    params(c).end_mode = params(e).end_mode;
}

}  // namespace

namespace fx14 {

// Waits, bursts and fades in four states. A pool that cannot be made leaves the effect in state 0,
// and the update returns before any particle is stepped.
void body_burst(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  Params& q = params(e);
  GameObject* owner = owner_of(e);
  const GlowList g = glow_list(e, true);
  switch (e->state[0]) {
    case 0:
      if (!pool_create(e, 4, 140)) return;
      if (q.end_mode == 0) {
        // End mode 0 holds the burst back: this update sets 30, the next 30 count it down and the
        // one after starts the burst. In the other modes the burst starts on the next update.
        q.counter = 30;
        fx14_spawn_player_set(owner, 0x49, 30);
      } else {
        q.counter = 0;
      }
      e->state[0] = 1;
      break;
    case 1:
      if (q.counter > 0) {
        --q.counter;
        break;
      }
      e->flags |= kEffectVisible;
      e->colour = kAuraColour;
      e->depth_bias = -30;
      if (q.end_mode == 0) {
        // End mode 0 also starts the aura that follows the burst, in mode 2 so that it fades in.
        if (EffectInstance* a = create(0x090E0003, kBodyCategory, owner)) params(a).end_mode = 2;
        fx14_spawn_special_glows(owner, 2);
      }
      play(q.end_mode == 0 ? 0x1900050F : 0x1B00050F, joint_position(owner, 0));
      fixed_glows(e, g, 0, true, false, 0, 1.5f, false, false);
      e->state[0] = 2;
      e->state[2] = 0;
      // The fade-in starts at once: a glow of alpha 0 would be freed by its first step.
      [[fallthrough]];
    case 2:
      ++e->state[2];
      // Rises through 15 and 31 to 47 in three updates, then holds there until count 23.
      set_alpha(e, e->state[2] <= 3 ? 47u * e->state[2] / 3 : 47);
      moving_sparks(e, g, 5, 8, 4, 1.5f, false);
      if (e->state[2] >= 23) {
        e->state[0] = 3;
        // The same byte now counts down the ten updates of the fade-out.
        e->state[2] = 10;
      }
      break;
    case 3:
      if (!ending(e)) {
        --e->state[2];
        set_alpha(e, 47u * e->state[2] / 10);
        if (e->state[2] == 0) start_end(e);
      }
      break;
    default:
      break;
  }
  visibility(e, false);
  // Has to follow visibility, so that the effect stays hidden in states 0 and 1 whatever that call
  // decided.
  if (e->state[0] < 2 && !ending(e)) e->flags &= uint16_t(~kEffectVisible);
  end_when_empty(e, each(e, joint_spark_step));
}

void body_aura(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  // Kind 10 is the spinning form: brighter, drawn by fx14_draw, and without the second child
  // below.
  const bool spin = uint8_t(e->id >> 24) == 10;
  const uint32_t full = spin ? 127 : 31;
  const GlowList g = glow_list(e, true);
  if (e->state[0] == 0) {
    if (!pool_create(e, 4, 180)) return;
    aura_start(e, kAuraColour, full, 20);
    if (spin) e->draw = effect_routine_id(fx14_draw);
    // Runs after aura_start, because the sprites take the effect's colour as they are made.
    fixed_glows(e, g, 0, true, false, 0, 1.0f, false, spin);
    child(e, 0x0B0E0002);
    if (!spin && kind_of(owner_of(e)) == 0) child(e, 0x0C0E0003);
  }
  // New sparks stop when the fade-out begins; those already in the pool go on being stepped.
  if (e->state[0] == 1 && !ending(e)) moving_sparks(e, g, 3, 0.2f, 0.1f, 1.0f, spin);
  // Runs before the particles are stepped, so an aura that fades in from 0 already has some alpha
  // at their first step: 31 * 1 / 10 = 3.
  aura_phases(e, full);
  visibility(e, false);
  end_when_empty(e, each(e, joint_spark_step));
}

void body_glow(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  if (e->state[0] == 0) {
    if (!pool_create(e, 6, 32)) return;
    aura_start(e, 0x281820, 31, -20);
    fixed_glows(e, glow_list(e, true), 5, false, true, 0, 1.0f, true, false);
  }
  aura_phases(e, 31);
  visibility(e, false);
  end_when_empty(e, each(e, joint_glow_step));
}

void chain_glow(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  GameObject* owner = owner_of(e);
  if (e->state[0] == 0) {
    if (!pool_create(e, 6, 30)) return;
    aura_start(e, kAuraColour, 31, -10);
    Random rnd = rng();
    // Three chains of ten glows use up the pool of 30 exactly.
    for (uint32_t i = 0; i < 3; ++i)
      for (uint32_t j = 0; j < 10; ++j) {
        Particle* p = alloc(e);
        if (!p) break;
        sprite(p, e, 0, 10 + rnd.bits(7), e->colour, uint16_t(rnd.bits(63) | 0x80), uint16_t(j & 1),
               false);
        p->first = uint8_t(i);
        // Spreads the glows evenly from 0 to 1 along a chain; the last is set to 1 outright, so no
        // rounding can leave it short.
        p->set_t(j == 9 ? 1.0f : float(j) / 9.0f);
      }
  }
  const Fx14World& w = fx14_world();
  // The points are fetched again on each update, before the particles are stepped, because the
  // owner may have moved.
  if (w.line_points) w.line_points(owner, g_line_points);
  aura_phases(e, 31);
  visibility(e, false);
  Model* m = model_of(owner);
  // The count is checked before part 23 is read, as a model may have fewer parts. This comes after
  // visibility, so a hidden part hides the chains as well.
  if (m && m->part_count > 23 && (model_part(m, 23)->flags & kPartHidden))
    e->flags &= uint16_t(~kEffectVisible);
  end_when_empty(e, each(e, chain_step));
}

// Has no timer and no fade: once set up, it goes on for as long as owner_check lets it.
void body_tint(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  if (e->state[0] == 0) {
    if (!pool_create(e, 6, 32)) return;
    e->flags |= kEffectVisible;
    e->colour = 0x1F463C32;
    e->depth_bias = 5;
    fixed_glows(e, glow_list(e, false), 5, false, true, 50, 1.0f, true, false);
    e->state[0] = 1;
  }
  visibility(e, false);
  each(e, joint_glow_step);
}

void gather(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  Params& q = params(e);
  GameObject* owner = owner_of(e);
  // Read again on each update, so new particles appear where the joint is now.
  e->position = joint_position(owner, 10);
  if (e->state[0] == 0) {
    // End mode 1 gathers streaks and the others put sprites at the joint; each needs its own pool
    // type, because the entries are laid out differently.
    if (q.end_mode == 1) {
      if (!pool_create(e, 1, 128)) return;
      e->colour = 0x608080;
      e->depth_bias = -30;
    } else {
      if (!pool_create(e, 6, 32)) return;
      e->depth_bias = -50;
    }
    e->flags |= kEffectVisible;
    e->state[0] = 1;
  }
  if (e->state[0] == 1) {
    if (--q.counter <= 0) {
      start_end(e);
    } else if (q.end_mode == 1) {
      Random rnd = rng();
      // Starts 4 to 7 streaks per update, or fewer when the pool is full.
      const uint32_t n = 4 + rnd.bits(3);
      for (uint32_t i = 0; i < n; ++i) {
        Streak* s = reinterpret_cast<Streak*>(particle_alloc(pool(e)));
        if (!s) break;
        AngleVec a;
        // The tilt goes one way only, from 0 to just under a quarter turn, while the angle about y
        // covers the full turn.
        a.x = int16_t(-int32_t(rnd.bits(0x3ff)));
        a.y = int16_t(rnd.bits(0xfff));
        Mat4 r;
        calc_rot_matrix_zxy(r, a);
        Vec4 d;
        Vu0ApplyMatrix(d, r, Vec4{0, 0, 40 * rnd.r() + 100, 0});
        s->start = Vec4{e->position.x + d.x, e->position.y + d.y, e->position.z + d.z, 1};
        // The points all begin at the start, so a new streak has no length yet.
        s->point[0] = s->point[1] = s->point[2] = s->start;
        s->life = 0;
        s->t = 0.2f * rnd.r();
        s->speed = 0.06f * rnd.r() + 0.04f;
      }
    } else if (Particle* p = alloc(e)) {
      Random rnd = rng();
      const uint16_t scale = uint16_t(rnd.bits(31) + 112);
      const uint16_t rotation = uint16_t(rnd.bits(0xfff));
      sprite(p, e, 0, 0, 0x3F608080, scale, rotation, true);
      p->second = int8_t(rnd.bits(15) | 0x10);
      p->position = e->position;
    }
  }
  end_when_empty(e, each(e, gather_step));
}

void body_pulse(EffectInstance* e) {
  if (!owner_check(e, false)) return;
  Params& q = params(e);
  GameObject* owner = owner_of(e);
  if (e->state[0] == 0) {
    if (!pool_create(e, 6, 32)) return;
    e->flags |= kEffectVisible;
    e->colour = 0x304040;
    e->depth_bias = -50;
    const uint8_t kind = kind_of(owner);
    GlowList g = glow_list(e, false);
    // glow_list was told to add no offset, since the rule differs here: owners of kinds other than
    // 0 and 4 use the second half of the table.
    if (kind != 0 && kind != 4) g.offset = kFx14SecondHalf;
    fixed_glows(e, g, 5, false, true, 60, 1.0f, true, false);
    e->state[0] = 1;
    e->state[2] = 0;
    q.point_count = 0;
  }
  if (e->state[0] == 1) {
    const uint32_t a = e->colour >> 24;
    if (e->state[3] == 0) {
      // Alpha rises by 2 from 0 and reaches 32 on the 16th update. From then on state[3] selects a
      // flicker between 32 and 39.
      set_alpha(e, a + 2 >= 32 ? 32 : a + 2);
      if (a + 2 >= 32) e->state[3] = 1;
    } else {
      set_alpha(e, 32 + rng().bits(7));
    }
    static constexpr uint32_t kSounds[4] = {0x0A00030F, 0x0B00030F, 0x0C00030F, 0x0900030F};
    // point_count serves as a clock here: the four sounds fall on counts 0, 40, 80 and 120. One
    // whose count comes after the end of state 1 is not played.
    if (e->state[2] < 4 && q.point_count == 40u * e->state[2]) {
      play(kSounds[e->state[2]], joint_position(owner, 10));
      ++e->state[2];
    }
    ++q.point_count;
    if (--q.counter <= 0) {
      set_alpha(e, 32);
      e->state[0] = 2;
    }
  } else {
    const uint32_t a = e->colour >> 24;
    // From 32 the alpha falls to 2 in 15 updates and the next one kills the effect. Testing before
    // the subtraction keeps the unsigned value from wrapping.
    if (a <= 2) {
      kill(e);
      // Leaves at once, so that nothing below works on an effect that has been killed.
      return;
    }
    set_alpha(e, a - 2);
  }
  visibility(e, false);
  each(e, joint_glow_step);
}

}  // namespace fx14

int32_t fx14_spawn_on_object_answer(GameObject* character, int32_t type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3: {
      const EffectId id = type < 2 ? 0x080E0003 : 0x090E0003;
      if (EffectInstance* e = create(id, kBodyCategory, character))
        params(e).end_mode = uint8_t(type);
      // Types 2 and 3 get their weapon glows here at once. For type 0, body_burst makes them when
      // its wait is over.
      if (type >= 2) fx14_spawn_special_glows(character, uint32_t(type));
      // The answer depends on the type alone; it is 1 even when the instance could not be made.
      return 1;
    }
    case 4:
      fx14_spawn_special_glows(character, 4);
      return 1;
    case 5:
      create(0x150E0002, kTintCategory, character);
      return 1;
    case 6: {
      // The rings are made, yet the answer is 0, as for a type that makes nothing.
      const Vec4 root = joint_position(character, 0);
      for (uint32_t i = 0; i < 4; ++i)
        if (EffectInstance* r = effect_create(0x030E0005, kBodyCategory)) {
          r->position = root;
          fx14_flash_init_wide_ring(r, i);
        }
      return 0;
    }
    default:
      return 0;
  }
}

void fx14_spawn_player_burst(GameObject* character, uint16_t frames) {
  if (EffectInstance* e = create(0x180E0002, kBurstCategory, character)) {
    params(e).end_mode = 0;
    params(e).counter = int16_t(frames);
  }
  if (EffectInstance* e = create(0x180E0000, kBurstCategory, character)) {
    params(e).end_mode = 1;
    params(e).counter = int16_t(frames);
  }
  // Runs 90 updates longer than the two effects above. Its fourth sound needs a count of at least
  // 121, so frames of 31 or more.
  if (EffectInstance* e = create(0x190E0002, kBurstCategory, character))
    params(e).counter = int16_t(frames + 90);
}

// Draws for kind 10 only, the kind on which body_aura installs it; for another kind it does
// nothing.
void fx14_draw(EffectInstance* effect) {
  if (uint8_t(effect->id >> 24) == 10) fx14_draw_spin_sprites(effect);
}
