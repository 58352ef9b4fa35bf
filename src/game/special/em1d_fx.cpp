// em1d's effect set: the creator of its fifteen effect types, the update that runs them by kind,
// what the behaviours share about the objects they follow, the particle steps and the two
// emission recipes, and the set's constant data.
#include "game/special/em1d_fx.h"

#include <cmath>
#include <cstring>

#include "diag/dbg_output.h"
#include "game/effect/ascr_shared.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/flow/progress.h"
#include "game/part/part.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em1d_fx_internal.h"
#include "game/special/special_particle.h"
#include "sdk/vu0_math.h"

namespace em1dfx {

// Creates the effect instances of em1d, picks their behaviour each update, and steps their
// particles. em1dfx_create turns a type into one or more instances whose id carries a kind, and
// em1dfx_update switches on that kind. A behaviour starts its pool, fills particles through the
// look and recipe helpers, then calls walk, which runs one step function over the pool and ends
// the instance when it is ending and no particle is left. Particle fields change meaning with the
// mode and the step function, so a recipe must be paired with the step it was written for.
const Vec4 kBladePath[4] = {{0, 0, -32, 1}, {-12, 0, 8, 1}, {-12, 0, 54, 1}, {10, 0, 128, 1}};

namespace {
// Red sits in the low byte: rgb(136, 97, 56) is 0x386188. The top byte stays 0 and is left for
// alpha, which with_rgb takes from the particle's old colour.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
}  // namespace

// Darkens to entry 8 and brightens again, so the wrap from entry 15 to entry 0 shows no jump.
const uint32_t kCycleColours[16] = {
    rgb(136, 97, 56), rgb(132, 93, 54), rgb(128, 90, 53), rgb(124, 86, 52),
    rgb(120, 83, 51), rgb(116, 79, 50), rgb(112, 76, 49), rgb(108, 72, 48),
    rgb(105, 69, 47), rgb(109, 72, 47), rgb(113, 76, 48), rgb(117, 79, 49),
    rgb(121, 83, 50), rgb(125, 87, 51), rgb(129, 90, 52), rgb(134, 94, 53),
};
// Played once from the particle's starting hue. At hue 16 the stepping stops and the last, darkest
// colour stays.
const uint32_t kFadeColours[16] = {
    rgb(116, 82, 38), rgb(107, 74, 34), rgb(99, 67, 30), rgb(91, 60, 26),
    rgb(83, 53, 23),  rgb(78, 50, 21),  rgb(74, 47, 20), rgb(69, 44, 19),
    rgb(65, 41, 18),  rgb(60, 38, 17),  rgb(56, 35, 16), rgb(52, 32, 15),
    rgb(47, 29, 14),  rgb(43, 26, 13),  rgb(38, 23, 12), rgb(34, 20, 11),
};
// Row is the variant. These are one-shot ramps of 32, so they must not be used with kModeCycle in
// pstep_life, which indexes up to 63.
const uint32_t kVariantPalettes[3][32] = {
    {rgb(45, 8, 20), rgb(44, 7, 19), rgb(43, 6, 18), rgb(42, 6, 17), rgb(41, 5, 16), rgb(40, 4, 15),
     rgb(39, 4, 15), rgb(38, 3, 14), rgb(37, 3, 13), rgb(36, 2, 12), rgb(35, 1, 11), rgb(35, 1, 10),
     rgb(34, 0, 10), rgb(33, 0, 9),  rgb(32, 0, 9),  rgb(31, 0, 9),  rgb(30, 0, 9),  rgb(29, 0, 9),
     rgb(28, 0, 9),  rgb(27, 0, 9),  rgb(26, 0, 10), rgb(25, 0, 10), rgb(24, 0, 10), rgb(23, 1, 10),
     rgb(22, 1, 10), rgb(21, 1, 10), rgb(20, 1, 11), rgb(19, 1, 11), rgb(18, 1, 11), rgb(17, 1, 11),
     rgb(16, 1, 11), rgb(15, 1, 11)},
    {rgb(19, 33, 39), rgb(18, 32, 38), rgb(17, 31, 37), rgb(16, 30, 36), rgb(15, 30, 35),
     rgb(15, 29, 35), rgb(14, 28, 34), rgb(13, 28, 33), rgb(12, 27, 32), rgb(12, 26, 32),
     rgb(11, 26, 31), rgb(10, 25, 30), rgb(9, 24, 29),  rgb(9, 24, 29),  rgb(8, 23, 28),
     rgb(8, 21, 27),  rgb(8, 20, 26),  rgb(8, 19, 25),  rgb(8, 18, 24),  rgb(8, 17, 23),
     rgb(8, 16, 22),  rgb(8, 14, 21),  rgb(8, 13, 20),  rgb(8, 12, 19),  rgb(8, 11, 18),
     rgb(8, 10, 17),  rgb(8, 9, 16),   rgb(8, 7, 15),   rgb(8, 6, 14),   rgb(8, 5, 13),
     rgb(8, 4, 12),   rgb(8, 3, 11)},
    {rgb(31, 41, 23), rgb(29, 40, 23), rgb(27, 40, 23), rgb(25, 39, 23), rgb(23, 39, 23),
     rgb(21, 38, 23), rgb(19, 38, 23), rgb(17, 37, 24), rgb(15, 37, 24), rgb(13, 36, 24),
     rgb(11, 36, 24), rgb(9, 36, 24),  rgb(7, 35, 24),  rgb(5, 35, 24),  rgb(4, 33, 24),
     rgb(4, 32, 23),  rgb(4, 30, 23),  rgb(4, 29, 22),  rgb(4, 27, 22),  rgb(4, 26, 21),
     rgb(4, 24, 21),  rgb(4, 23, 20),  rgb(4, 21, 19),  rgb(4, 20, 19),  rgb(4, 18, 18),
     rgb(4, 17, 18),  rgb(4, 15, 17),  rgb(4, 14, 16),  rgb(4, 12, 16),  rgb(4, 11, 15),
     rgb(4, 9, 15),   rgb(4, 8, 14)},
};
const uint8_t kArmPointGroups[2][5] = {{27, 16, 34, 37, 37}, {30, 20, 36, 38, 38}};

namespace {

constexpr uint8_t kWeaponKind = 0x98;
constexpr uint8_t kLastType = 14;
constexpr int kLineJointPoint = 1;

// The effect being walked: the particle steps get it beside their particle.
EffectInstance* g_walked = nullptr;
// The pool's callback receives just the entry, so walk passes the step and the instance through
// these two globals and puts the old values back afterwards.
Step g_step = nullptr;

int32_t walk_one(ParticleEntry* entry) {
  return g_step(reinterpret_cast<Particle*>(entry), g_walked);
}

// Keeps a's w, so a position stays a point whatever w the velocity carries.
Vec4 add(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

void frame_record(Particle* p, EffectFrameRecord* f) {
  p->frame = f;
  p->frames_left = f->duration;
}

// The rule of the frame-list step on a particle's own cursor; false at the list's end.
bool step_frames(Particle* p) { return special_particle_frames_step(p); }

}  // namespace

// ---- The instance ----

EffectInstance* make(uint32_t category, uint8_t bank, uint8_t entry, uint8_t kind) {
  EffectInstance* e = effect_create(id(bank, entry, kind), category);
  if (e != nullptr) e->update = effect_routine_id(em1dfx_update);
  return e;
}

// ---- The objects it follows ----

Vec4 joint_turn(const GameObject* o, uint32_t j, const Vec4& direction) {
  // Without a joint matrix the direction comes back unturned, with w cleared, so callers always
  // get a usable vector.
  const Mat4* m = fx2::joint_matrix(o, j);
  return m ? fx2::turned(*m, direction) : Vec4{direction.x, direction.y, direction.z, 0.0f};
}

uint32_t point_count(const GameObject* o) { return o ? o->effect_params[0] : 0; }

uint32_t point_word(const GameObject* o, uint32_t i) {
  // A bad object, missing data or an index past the count is reported and yields 0 instead of
  // reading outside the table.
  if (o == nullptr || o->effect_data[0].get() == nullptr || i >= point_count(o)) {
    DbgReportOnce("em1dfx joint point", kLineJointPoint);
    return 0;
  }
  uint32_t w;
  std::memcpy(&w, o->effect_data[0].get() + 4 * i, 4);
  return w;
}

// The table holds 32-bit console addresses, and its first one leads to list 0. The index is not
// checked against the list's end, so callers must stay inside it. A missing table gives 0, which
// is also a valid point. With em1d's own list, i = 2 gives point 21.
uint32_t list0_point(const GameObject* o, uint32_t i) {
  const uint8_t* table = o ? o->effect_data[1].get() : nullptr;
  if (table == nullptr) return 0;
  uint32_t list;
  std::memcpy(&list, table, 4);
  const auto* entries = emu::to_ptr<const uint8_t>(list);
  return entries ? entries[i] : 0;
}

// Just the low half selects the place; the cast drops the size, so 0x1c8000 is looked up as
// 0x8000.
Vec4 point_at(const GameObject* o, uint32_t word) {
  Vec4 out{0, 0, 0, 1};
  joint_world_position(o, uint16_t(word), &out);
  return out;
}

// Turns +Z by the object's yaw; a null object faces +Z.
Vec4 facing(const GameObject* o) {
  Vec4 out{0, 0, 1, 0};
  ascr_vec_rot_y(out, Vec4{0, 0, 1, 0}, o ? o->angles.y : 0);
  out.w = 0;
  return out;
}

// The instance's console address is the sound's owner key, and sound_stop must pass the same one
// to reach this sound.
void sound(EffectInstance* e, uint32_t sound_id, const Vec4& at, uint32_t flags) {
  se_request(sound_id, int32_t(emu::to_addr(e)), &at, flags, 0, 0, 0);
}
void sound_stop(EffectInstance* e, uint32_t sound_id) {
  se_stop(sound_id, int32_t(emu::to_addr(e)));
}
// Meant to be called every frame: it renews the request at the new position until the instance is
// ending, then stops the sound and returns true.
bool loop_frame(EffectInstance* e, uint32_t sound_id, const Vec4& at) {
  if (ending(e)) {
    sound_stop(e, sound_id);
    return true;
  }
  sound(e, sound_id, at, kSeUpdate);
  return false;
}

// ---- Particles ----

Particle* take(EffectInstance* e) {
  // Can return null, so each caller has to test the result before filling it.
  ParticlePool* pool = pool_of(e);
  return pool ? reinterpret_cast<Particle*>(particle_alloc(pool)) : nullptr;
}

// A drawn record may be missing or have no duration, in which case record 0 of the list is used.
// If that is missing too, the particle's frame fields are left as they were.
void particle_frames(const EffectInstance* e, Particle* p, uint32_t list, uint32_t record) {
  EffectFrameRecord* f = effect_frame_list_find(e, list, record);
  if (f == nullptr || f->duration == 0) f = effect_frame_list_at(e, list, 0);
  if (f != nullptr) frame_record(p, f);
}

// Starts invisible and lets pstep fade it in by 8 a frame, so a maximum of 48 takes six frames.
// The size in the word sets the scale: size 28 gives 560 plus a draw of up to 15. The drawn hue
// keeps neighbours from cycling in step. The position isn't set here; the word is kept for
// kModeFollowPoint.
void glow_look(EffectInstance* e, Particle* p, uint32_t jw, uint8_t mode) {
  particle_frames(e, p, 1, bits(8, 15));
  p->colour = 0;
  p->alpha_max = uint8_t(48 + bits(11, 15));
  p->fade_in = 8;
  p->scale = uint16_t(bits(14, 15) + (jw >> 16) * 20);
  p->rotation = uint16_t(bits(17, 1));
  p->style = 0;
  p->mode = mode;
  p->life = 0;
  p->countdown = uint8_t(4 + bits(8, 3));
  p->joint_word = jw;
  p->hue = uint8_t(bits(11, 15));
}

// Starts at full alpha, so there is no fade-in. Mode, life, hue and motion are left to the caller.
void trail_look(EffectInstance* e, Particle* p, uint32_t alpha_base, uint32_t scale_base) {
  particle_frames(e, p, 1, bits(8, 15));
  p->colour = 0;
  const uint8_t a = uint8_t(alpha_base + bits(11, 15));
  p->alpha_max = a;
  set_alpha(p, a);
  p->fade_in = 0;
  p->scale = uint16_t(scale_base + bits(14, 127));
  p->rotation = uint16_t(bits(17, 0xfff));
  p->style = 1;
}

// Alpha goes straight into the colour and alpha_max isn't set, so this look suits particles
// without kModeCycle, whose alpha pstep never changes.
void spark_look(EffectInstance* e, Particle* p, uint32_t record_mask, uint32_t alpha_base,
                uint32_t scale_base, uint32_t scale_mask) {
  particle_frames(e, p, 2, bits(8, record_mask));
  p->colour = with_alpha(0, alpha_base + bits(11, 15));
  p->scale = uint16_t(scale_base + bits(14, scale_mask));
  p->rotation = uint16_t(bits(17, 0xfff));
  p->style = 1;
}

// The frame list decides the lifetime: 0 is returned when it runs out. With kModeCycle, life runs
// from 0 (fading in) to 1 (steady), 2 (counting down after the instance starts ending) and 3
// (playing out list 2). Without it the particle just runs down the fade colours.
int32_t pstep(Particle* p, EffectInstance* e) {
  if (!step_frames(p)) return 0;
  if (p->mode & kModeCycle) {
    switch (p->life) {
      case 0: {
        const uint32_t a = alpha(p->colour) + p->fade_in;
        if (a >= p->alpha_max) {
          set_alpha(p, p->alpha_max);
          p->life = 1;
        } else {
          set_alpha(p, a);
        }
        [[fallthrough]];
      }
      // Reached from the fade-in as well, so an instance that ends early doesn't wait for full
      // alpha.
      case 1:
        if (ending(e)) p->life = 2;
        break;
      case 2:
        // The test follows the decrement, so the countdown must start above 0. A start of 4
        // switches to list 2 on the fourth frame.
        if (--p->countdown == 0) {
          particle_frames(e, p, 2, bits(8, 7));
          // Restarts hue as an index into the fade colours, which take over on this same frame
          // because life is now 3.
          p->hue = uint8_t(bits(11, 3));
          p->life = 3;
        }
        break;
      default:
        break;
    }
    if (p->life < 3) {
      p->colour = with_rgb(p->colour, kCycleColours[p->hue & 15]);
      p->hue = (p->hue + 1) & 15;
    } else if (p->hue < 16) {
      p->colour = with_rgb(p->colour, kFadeColours[p->hue++]);
    }
  } else if (p->hue < 16) {
    p->colour = with_rgb(p->colour, kFadeColours[p->hue++]);
  }
  // With move_on clear, particles freeze in place while their frames, colours and growth go on.
  if (params(e).move_on) {
    switch (p->mode & kModeMotion) {
      case kModeFollowPoint:
        p->pos = point_at(e->owner.get(), p->joint_word);
        break;
      case kModeMove:
        p->pos = add(p->pos, p->vel);
        // Velocity is changed after the move, so the first step uses the velocity exactly as set.
        p->vel = add(p->vel, p->acc);
        break;
      case kModeFollowWeapon:
        // Here vel is no speed but a fixed offset in the joint's space, and joint_word is the
        // joint number.
        p->pos = joint_apply(e->owner2.get(), p->joint_word, p->vel);
        break;
      default:
        break;
    }
    if ((p->mode & kModeFloor) && p->pos.y < kFloor) p->pos.y = kFloor;
  }
  // Growth shares joint_word with the follow modes. A particle following a point must not also
  // grow, or the low half of its point word would be added to its scale.
  if (p->mode & kModeGrow) p->scale = uint16_t(p->scale + uint16_t(p->joint_word));
  return 1;
}

// Lifetime comes from alpha, not frames, which aren't stepped here: fade in, hold, fade out, then
// 0. It reads the packed grow, hold and hue words, so particles must be set up for it and not for
// pstep. move_on has no effect here.
int32_t pstep_life(Particle* p, EffectInstance* e) {
  switch (p->life) {
    case 0:
      if (ending(e)) {
        p->life = 2;
      } else {
        const uint32_t a = alpha(p->colour) + p->in_step();
        if (a >= p->alpha_max) {
          set_alpha(p, p->alpha_max);
          p->life = 1;
        } else {
          set_alpha(p, a);
        }
      }
      break;
    case 1:
      if (ending(e)) {
        p->life = 2;
      } else {
        // A hold of 8 lasts eight frames. It must start above 0, since the byte would wrap to 255
        // and hold far longer.
        const uint8_t hold = uint8_t(p->hold() - 1);
        p->set_life_words(p->grow(), hold, p->life_hue());
        if (hold == 0) p->life = 2;
      }
      break;
    default:
      // Testing before subtracting keeps alpha from wrapping. From 48 with a step of 4, eleven
      // calls lower it to 4 and the twelfth removes the particle.
      if (alpha(p->colour) <= p->out_step()) return 0;
      set_alpha(p, alpha(p->colour) - p->out_step());
      break;
  }
  if ((p->mode & kModeMotion) == kModeMove) {
    p->pos = add(p->pos, p->vel);
    p->vel.y += kLifePull;
  } else if ((p->mode & kModeMotion) == kModeFollowWeapon) {
    p->pos = joint_apply(e->owner2.get(), 0, p->vel);
  }
  if (p->mode & kModeGrow) p->scale = uint16_t(p->scale + p->grow());
  // A cycling particle needs a palette of at least 64 colours, a one-shot one 32. With no palette
  // the colour is kept and hue doesn't advance.
  const uint32_t* palette = params(e).palette.get();
  uint8_t hue = p->life_hue();
  if (palette != nullptr) {
    if (p->mode & kModeCycle) {
      p->colour = with_rgb(p->colour, palette[hue & 63]);
      hue = (hue + 1) & 63;
    } else if (hue < 32) {
      p->colour = with_rgb(p->colour, palette[hue++]);
    }
  }
  // The three words are written together, so grow and hold are passed back unchanged to store the
  // new hue.
  p->set_life_words(p->grow(), p->hold(), hue);
  return 1;
}

// Alpha climbs by 8 to 64 and stays there until the instance is ending, then falls by 8 and the
// particle goes on the eighth call. The colour is read from the instance each frame, so changing
// e->colour recolours them all at once.
int32_t pstep_tint(Particle* p, EffectInstance* e) {
  const uint8_t a = alpha(p->colour);
  if (ending(e)) {
    if (a <= 8) return 0;
    set_alpha(p, a - 8);
  } else if (a < 64) {
    set_alpha(p, a + 8);
  }
  p->pos = joint_apply(e->owner2.get(), 0, p->vel);
  p->colour = with_rgb(p->colour, e->colour);
  return 1;
}

// On failure the instance has already been ended, so a caller must return at once and not touch
// it.
bool pool_start(EffectInstance* e, uint16_t count, int16_t depth_bias, uint8_t pool_type) {
  if (!particle_pool_create(e, pool_type, count)) {
    end(e);
    return false;
  }
  e->flags |= kEffectVisible;
  e->depth_bias = depth_bias;
  return true;
}

int32_t walk(EffectInstance* e, Step step) {
  ParticlePool* pool = pool_of(e);
  int32_t kept = 0;
  if (pool != nullptr) {
    // Saving the outer pair lets a step walk another instance's pool without losing its own place.
    EffectInstance* const outer = g_walked;
    const Step outer_step = g_step;
    g_walked = e;
    g_step = step;
    kept = particle_pool_each(pool, walk_one);
    g_walked = outer;
    g_step = outer_step;
  }
  // An empty pool alone doesn't end an instance, since it may still emit; it must be ending too.
  if (kept == 0 && ending(e)) end(e);
  return kept;
}

// ---- Recipes ----

Vec4 drift_direction(const Vec4& from, const Vec4& root) {
  // Height is dropped after normalising, so a steep line gives a short result: an offset of (3, 4,
  // 0) becomes (0.6, 0, 0), where horizontal_direction gives (1, 0, 0).
  Vec4 d{from.x - root.x, from.y - root.y, from.z - root.z, 0.0f};
  Vu0NormalizeVector(d, d);
  d.y = 0;
  d.w = 0;
  return d;
}

Vec4 horizontal_direction(const Vec4& from, const Vec4& root, const GameObject* o) {
  Vec4 d{from.x - root.x, 0.0f, from.z - root.z, 0.0f};
  const float length = std::sqrt(d.x * d.x + d.z * d.z);
  // Points directly above each other have no horizontal direction, so the object's facing is used
  // instead of dividing by zero.
  if (!(length > 0.0f)) return facing(o);
  return Vec4{d.x / length, 0.0f, d.z / length, 0.0f};
}

// Velocity starts at four times the acceleration: with d = (1, 0, 0), s = 0.2 and lift = 0.25 it
// is (0.8, 1, 0). The caller sets the position. Leaving out kModeCycle makes pstep run the fade
// colours from hue.
void drift_spark(Particle* p, const Vec4& d, float s, float lift, uint8_t hue, uint16_t grow) {
  p->acc = Vec4{d.x * s, lift, d.z * s, 0.0f};
  p->vel = Vec4{4 * p->acc.x, 4 * p->acc.y, 4 * p->acc.z, 0.0f};
  p->mode = kModeGrow | kModeMove;
  p->life = 0;
  p->countdown = 0;
  p->hue = hue;
  p->joint_word = grow;
}

// Builds the turn that carries +Y onto axis, the form cone_burst takes as r.
Mat4 onto(const Vec4& axis) {
  Mat4 r;
  calc_matrix_vec_to_vec(r, Vec4{0, 1, 0, 0}, axis);
  return r;
}

// Turns v by the two angles, then by r, and uses the result both as velocity and as the start
// offset from centre, so particles begin one step out. The caller must still set acc and
// joint_word, which pstep adds for motion and growth.
void cone_burst(Particle* p, int32_t ax, int32_t ay, const Vec4& v, const Mat4& r,
                const Vec4& centre) {
  Mat4 m;
  AngleVec angles;
  angles.x = int16_t(ax);
  angles.y = int16_t(ay);
  calc_rot_matrix_zxy(m, angles);
  Vec4 t, out;
  Vu0ApplyMatrix(t, m, Vec4{v.x, v.y, v.z, 0.0f});
  Vu0ApplyMatrix(out, r, Vec4{t.x, t.y, t.z, 0.0f});
  p->vel = Vec4{out.x, out.y, out.z, 0.0f};
  p->pos = Vec4{centre.x + out.x, centre.y + out.y, centre.z + out.z, 1.0f};
  p->mode = kModeGrow | kModeMove;
}

}  // namespace em1dfx

// ---- Creation and dispatch ----

using namespace em1dfx;

namespace {

// Remembers the last instance that was really made, so a later failure doesn't hide an earlier
// success.
struct Made {
  EffectInstance* last = nullptr;
  EffectInstance* add(EffectInstance* e) {
    if (e != nullptr) last = e;
    return e;
  }
};

EffectInstance* instance(GameObject* owner, uint8_t bank, uint8_t entry, uint8_t kind,
                         GameObject* weapon) {
  EffectInstance* e = make(kCategory, bank, entry, kind);
  if (e == nullptr) return nullptr;
  e->owner = owner;
  if (weapon != nullptr) e->owner2 = weapon;
  return e;
}

void set_subtype(EffectInstance* e, uint8_t subtype) {
  if (e != nullptr) params(e).subtype = subtype;
}

}  // namespace

EffectInstance* em1dfx_create(GameObject* owner, uint8_t type) {
  if (type > kLastType) return nullptr;
  GameObject* weapon = part_find(owner, kWeaponKind, 0);
  Made made;
  switch (type) {
    case 0:
      if (weapon) made.add(instance(owner, 5, 0, 0, weapon));
      break;
    case 1:
      made.add(instance(owner, 26, 1, 4, nullptr));
      break;
    case 2:
    case 3:
    case 4:
      if (!weapon) break;
      // Both instances get the same subtype and so the same palette: type 3 makes kinds 8 and 9
      // with subtype 1.
      set_subtype(made.add(instance(owner, 2, 0, 8, weapon)), uint8_t(type - 2));
      set_subtype(made.add(instance(owner, 26, 4, 9, weapon)), uint8_t(type - 2));
      break;
    case 5:
      made.add(instance(owner, 26, 1, 12, nullptr));
      made.add(instance(owner, 2, 0, 13, nullptr));
      // Only this third instance depends on the flag and the weapon; without it the kind 13
      // instance, if made, is the one returned.
      if (!game_flag_test(kBladeQuietFlag) && weapon) made.add(instance(owner, 26, 1, 14, weapon));
      break;
    case 6:
      made.add(instance(owner, 26, 1, 16, nullptr));
      break;
    case 7:
      if (weapon) made.add(instance(owner, 0, 0, 6, weapon));
      break;
    case 8:
    case 9:
    case 10:
      set_subtype(made.add(instance(owner, 26, 1, 10, nullptr)), uint8_t(type - 8));
      break;
    case 11:
    case 12:
    case 13:
      set_subtype(made.add(instance(owner, 26, 1, 11, nullptr)), uint8_t(type - 11));
      break;
    case 14:
      if (weapon) made.add(instance(owner, 26, 0, 5, weapon));
      break;
    default:
      break;
  }
  return made.last;
}

// Kinds 1, 7 and 17 are handled here although no type in em1dfx_create makes them.
void em1dfx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case 0:
      blade_sprites(e);
      break;
    case 1:
      blade_sprite(e);
      break;
    case 4:
      joint_trail(e);
      break;
    case 5:
      blade_sweep(e);
      break;
    case 6:
      spark_point(e);
      break;
    case 7:
      puff(e);
      break;
    case 8:
      blade_tint(e);
      break;
    case 9:
      blade_rise(e);
      break;
    case 10:
      arm_glow(e);
      break;
    case 11:
      hand_burst(e);
      break;
    case 12:
      body_ground(e);
      break;
    case 13:
      floor_diamond(e);
      break;
    case 14:
      blade_particles(e);
      break;
    case 16:
      body_glow(e);
      break;
    case 17:
      floor_trail(e);
      break;
    default:
      // 2, 3, 15 and above 17 have no behaviour.
      break;
  }
}
