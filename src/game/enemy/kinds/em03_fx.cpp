// em03's own-update effect instances: the weapon ring, and for the thrown weapon its spinning
// glow with rising sparks and falling pieces, the glow that follows it, and its impact burst
// with bouncing fragments and a trail of particles; with the draw of the three meshes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_helpers.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/particle_pool.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/part/part.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

using namespace effect_draw;

constexpr uint32_t kCategory = 0x40000;
// Either of the two bits counts as going, since the test is for a non-zero result and not for the
// whole mask.
constexpr uint16_t kOwnerGoing = 0x18;
// The top byte of an id is the effect's kind, which kind_of reads back to choose the update and
// the mesh. The second ring id is the one for em31.
constexpr EffectId kRingId[2] = {0x00ff0014, 0x00ff0114};
constexpr EffectId kSpinGlowId = 0x01ff0114, kSparkId = 0x02ff0002, kPieceId = 0x03ff0000,
                   kFollowGlowId = 0x04ff0114, kImpactId = 0x06ff0002, kFragmentId = 0x07ff0000;
constexpr uint8_t kKindRing = 0, kKindSpinGlow = 1, kKindSpark = 2, kKindPiece = 3,
                  kKindFollowGlow = 4, kKindImpact = 6, kKindFragment = 7;
// Kept in state[0]. make doesn't write it, so the set-up code relies on a new instance starting at
// 0.
constexpr uint8_t kPhaseFirst = 0, kPhaseRunning = 1, kPhaseFading = 2;
constexpr uint32_t kGrey = 0x80808080;

// The ring advances for 30 updates and ends on the 31st. Its size runs from -90 to -90 + 30 * 4 =
// 30.
constexpr int32_t kRingLast = 30;
constexpr float kRingStart = -90.0f, kRingGrowth = 4.0f, kRingWiden = 1.25f, kRingMax = 50.0f;
// Angles have 4096 units to a turn, so 384 is a full turn in a little under 11 updates.
constexpr int32_t kSpinStep = 384;
// Has to agree with the layout of TrailParticle, which the pool's entries are cast to.
constexpr uint8_t kImpactPoolType = 4;
constexpr uint16_t kImpactPoolSize = 160;
constexpr uint32_t kFragments = 8;
constexpr float kTrailHalf = 150.0f;
constexpr uint32_t kTrailSteps = 150;

using Fields = Em03FxFields;
// The fields are laid over the instance's raw parameter bytes, so a larger struct would overwrite
// the members behind them.
static_assert(sizeof(Fields) <= sizeof(EffectInstance::parameters));
Fields& fields(EffectInstance* e) { return em03_fx_fields(e); }
const Fields& fields(const EffectInstance* e) {
  return *reinterpret_cast<const Fields*>(e->parameters);
}

uint32_t next_word() { return em03::next_word(); }
float next_t() { return frand_value(next_word()); }

uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }
// This just marks the instance. The caller's code carries on, so an early exit needs its own
// return.
void end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
bool going(const GameObject* o) { return o == nullptr || (o->flags & kOwnerGoing) != 0; }

// The alpha is held twice, in the fields and in the top byte of the colour, and both must agree:
// fade and draw_grid read the field. Values above 255 are clamped so that they don't wrap to a
// faint alpha.
void set_alpha(EffectInstance* e, uint32_t alpha) {
  fields(e).alpha = uint8_t(std::min<uint32_t>(alpha, 0xff));
  e->colour = (e->colour & 0x00ffffff) | uint32_t(fields(e).alpha) << 24;
}

// Returns null when no instance can be had, so callers check before writing to it. The draw
// routine is left alone here; the kinds drawn as meshes set their own in their first update.
EffectInstance* make(EffectId id, GameObject* owner) {
  EffectInstance* e = effect_create(id, kCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(em03_fx_update);
  e->owner = owner;
  return e;
}

// ---- The weapon ring ----

void ring(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  if (going(owner)) {
    end(e);
    return;
  }
  Fields& f = fields(e);
  // Set-up falls through to the normal step, so the first update already moves the size from -90
  // to -86.
  if (e->state[0] == kPhaseFirst) {
    f.spin = 0;
    e->flags = kEffectVisible;
    e->scale = 1024;
    e->colour = kGrey;
    f.size = kRingStart;
    // The mask 0x2f leaves out bit 0x10, so the alpha is 48 to 63 or 80 to 95 and nothing between.
    set_alpha(e, (rand_int32() & 0x2f) + 48);
    effect_frame_list(e, 0, 0);
    e->draw = effect_routine_id(em03_fx_draw);
    e->state[0] = kPhaseRunning;
  }
  f.spin = uint16_t((f.spin + kSpinStep) & 0xfff);
  if (++f.frame > kRingLast) {
    end(e);
    return;
  }
  // draw_ring subtracts the size from the height, so a growing size slides the ring down the
  // weapon joint's Y axis, from 86 to -30 for its first row, while the radius widens.
  f.size += kRingGrowth;
  f.radius = std::min(f.radius + kRingWiden, kRingMax);
}

// ---- The thrown weapon's glows, sparks and pieces ----

void fade(EffectInstance* e, uint32_t step, uint32_t below) {
  // Testing before subtracting keeps the unsigned value from wrapping. With step 8 and limit 16,
  // an alpha of 24 goes to 16 and the next call ends the effect.
  const uint32_t a = fields(e).alpha;
  if (a < step + below) {
    end(e);
    return;
  }
  set_alpha(e, a - step);
}

void spin_glow(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  Fields& f = fields(e);
  // The fading branch returns before the owner is used, which is what makes a null owner
  // acceptable here. Everything below it reads the owner directly.
  if (going(owner)) e->state[0] = kPhaseFading;
  if (e->state[0] == kPhaseFading) {
    fade(e, 16, 0);
    return;
  }
  if (e->state[0] == kPhaseFirst) {
    e->colour = kGrey;
    f.size = 0.0f;
    f.spin = 0;
    f.radius = next_t() * 10.0f + 10.0f;
    set_alpha(e, (rand_int32() & 0x1f) | 0x60);
    e->flags = kEffectVisible;
    e->draw = effect_routine_id(em03_fx_draw);
    e->state[0] = kPhaseRunning;
  }
  // Every third update sheds one spark and two pieces at the owner's position. The piece id is
  // listed twice on purpose of count: removing one halves the pieces.
  if (++f.frame % 3 == 0) {
    for (EffectId id : {kSparkId, kPieceId, kPieceId})
      if (EffectInstance* p = make(id, owner)) p->position = owner->position;
  }
  f.spin = uint16_t((f.spin + kSpinStep) & 0xfff);
  // Position and angles are copied on each running update because the mesh is built from the
  // instance's own frame, not from the owner's.
  e->position = owner->position;
  e->angle_x = owner->angles.x;
  e->angle_y = owner->angles.y;
  e->angle_z = owner->angles.z;
}

void spark(EffectInstance* e) {
  Fields& f = fields(e);
  if (e->state[0] == kPhaseFirst) {
    e->flags = kEffectVisible;
    e->angle_y = int16_t(next_word() & 0xfff);
    e->colour = g_EffectManager.area_colours[0];
    // The starting alpha comes from the area colour's top byte, raised by 16 and clamped by
    // set_alpha, so the spark follows the area's lighting colour.
    set_alpha(e, (e->colour >> 24) + 16);
    f.size = 0.0f;
    e->rotation = uint16_t((rand_int32() & 31) + 63);
    effect_frame_list(e, 0, next_word() & 1);
    f.rise = next_t() * 5.0f + 1.0f;
    e->position.x += (next_t() - 0.5f) * 30.0f;
    e->position.z += (next_t() - 0.5f) * 30.0f;
    // It runs for 16 to 47 updates before the fade starts, and it goes on rising while it fades.
    f.life = uint8_t((rand_int32() & 31) + 16);
    e->state[0] = kPhaseRunning;
  }
  e->rotation = uint16_t(e->rotation + ((rand_int32() + 8) & 31));
  if (e->state[0] == kPhaseRunning && ++f.frame > f.life) e->state[0] = kPhaseFading;
  if (e->state[0] == kPhaseFading) fade(e, 8, 16);
  e->position.y += f.rise;
}

void piece_bounce_params(Fields& f) { f.decel = next_t() * 0.8f + 0.3f; }

void piece(EffectInstance* e) {
  Fields& f = fields(e);
  if (e->state[0] == kPhaseFirst) {
    e->flags = 7;
    e->angle_y = int16_t(next_word() & 0xfff);
    e->colour = 0x7f111416;
    e->rotation = uint16_t((rand_int32() & 0xff) + 15);
    set_alpha(e, (rand_int32() & 0x1f) | 0x40);
    // The height it was spawned at serves as its ground; no collision is looked up for pieces.
    f.base_y = e->position.y;
    e->position.x += (next_t() - 0.5f) * 50.0f;
    e->position.z += (next_t() - 0.5f) * 50.0f;
    f.rise = next_t() * 5.0f + 8.0f;
    piece_bounce_params(f);
    e->velocity.x = (next_t() - 0.5f) * 3.0f;
    e->velocity.z = (next_t() - 0.5f) * 3.0f;
    e->state[0] = kPhaseRunning;
  }
  // The fall is applied before the move. With rise 10 and decel 0.5 the steps are 9.5, 9.0 and so
  // on; the piece is back at base_y after 39 updates and below it on the 40th.
  f.rise -= f.decel;
  e->position.x += e->velocity.x;
  e->position.z += e->velocity.z;
  e->position.y += f.rise;
  if (e->position.y >= f.base_y) return;
  // For a piece this phase means that it has already bounced; its alpha doesn't change. The next
  // update that ends below base_y removes it.
  if (e->state[0] == kPhaseFading) {
    end(e);
    return;
  }
  e->state[0] = kPhaseFading;
  f.rise = next_t() * 2.0f + 4.0f;
  piece_bounce_params(f);
  e->angle_y = int16_t(rand_int32() & 0xfff);
}

void follow_glow(EffectInstance* e) {
  // Follows owner2, not owner, so whoever creates this kind must set both, as em03_spin_fx does.
  GameObject* holder = e->owner2.get();
  Fields& f = fields(e);
  if (going(holder)) {
    // A holder lost before the first update leaves nothing on screen to fade, so the glow ends at
    // once.
    if (e->state[0] == kPhaseFirst) {
      end(e);
      return;
    }
    e->state[0] = kPhaseFading;
    // From the full alpha of 66 the first call gives 42, and the second ends it because 42 is
    // below 24 + 25.
    fade(e, 24, 25);
    return;
  }
  // Prefers the object that the holder itself belongs to, and falls back to the holder when that
  // link is empty.
  const GameObject* linked = holder->owner.get();
  e->position = (linked != nullptr ? linked : holder)->position;
  e->position.y += 120.0f;
  if (e->state[0] == kPhaseFirst) {
    e->flags = kEffectVisible;
    e->draw = effect_routine_id(em03_fx_draw);
    e->colour = 0x7f7f7f;
    e->scale = 0xffd8;
    e->state[0] = kPhaseRunning;
    f.alpha = 0;
  }
  // Six updates of 11 bring the alpha from 0 to 66, where it stays until the holder goes.
  if (f.frame < 6) {
    ++f.frame;
    set_alpha(e, f.alpha + 11u);
  }
}

// ---- The impact burst ----

// The impact's frame is kept in the instance's motion vectors and parameter bytes.
void impact_frame_store(EffectInstance* e, const Mat4& m) {
  // On an impact instance velocity, acceleration and prev_position are matrix rows and not motion.
  // Row 3 covers the first 16 parameter bytes, so fields() and set_alpha must not be used on this
  // kind.
  e->velocity = m.row[0];
  e->acceleration = m.row[1];
  e->prev_position = m.row[2];
  std::memcpy(e->parameters, &m.row[3], sizeof(Vec4));
}
Mat4 impact_frame(const EffectInstance* e) {
  Mat4 m{};
  m.row[0] = e->velocity;
  m.row[1] = e->acceleration;
  m.row[2] = e->prev_position;
  std::memcpy(&m.row[3], e->parameters, sizeof(Vec4));
  return m;
}
// Clears the translation row so that a direction is rotated without being shifted.
Vec4 turn(const Mat4& m, const Vec4& v) {
  Mat4 r = m;
  r.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 out{};
  Vu0ApplyMatrix(out, r, v);
  return out;
}

// A trail particle's own fields: the head's bytes and the sixteen family bytes of a type-4 pool.
struct TrailParticle {
  SpriteParticle sprite;
  Vec4 velocity3;  // x, y, z; the fourth float's bytes hold the byte fields below
};
// Pool entries are cast between ParticleEntry and this type, so its size must not drift when a
// field is added.
static_assert(sizeof(TrailParticle) == 64);
struct TrailBytes {
  uint8_t growth, move_counter, move_frames;
  int8_t spin_step;
};
// These bytes share storage with velocity3.w, so that float holds no usable number, and assigning
// the whole vector would wipe them.
TrailBytes& trail_bytes(TrailParticle* p) { return *reinterpret_cast<TrailBytes*>(&p->velocity3.w); }

void trail_particle(TrailParticle* p, const Vec4& at, const Vec4& direction) {
  ParticleEntry& h = p->sprite.head;
  TrailBytes& b = trail_bytes(p);
  p->sprite.position = Vec4{at.x + next_t() - 0.5f + 3.0f, at.y + next_t() - 0.5f + 3.0f,
                            at.z + next_t() - 0.5f + 3.0f, 1.0f};
  const uint8_t fade_in = uint8_t(2 + (next_word() & 1));
  // Fade-in takes 2 or 3 steps; hold and family_word, which serves as the fade-out length, are 12
  // to 19 each. em03_fx_trail_step works through them in that order.
  h.fade_in_step = fade_in;
  h.hold = uint16_t(12 + (next_word() & 7));
  h.family_word = uint16_t(12 + (next_word() & 7));
  h.life_max = 0x80;
  h.life_state = kParticleFadeIn;
  h.family_byte = 0;
  b.growth = uint8_t(24 + (next_word() & 3));
  const int8_t spin = int8_t(4 + (next_word() & 7));
  b.spin_step = (next_word() & 1) ? spin : int8_t(-spin);
  p->sprite.rotation = uint16_t(next_word() & 0xfff);
  p->sprite.turned = 1;
  p->sprite.pad17 = uint8_t((next_word() & 0x3f) | 0x80);
  p->sprite.scale = 0;
  p->sprite.colour = 0x00808080;
  // Covers the three stages plus 2, and 8 more half of the time, so a particle is still moving
  // when it disappears. The shortest case is 2 + 12 + 12 + 2 = 28 and the longest is 51, which
  // fits the byte.
  b.move_frames = uint8_t(fade_in + h.hold + h.family_word + 2 + ((next_word() & 1) ? 8 : 0));
  b.move_counter = b.move_frames;
  const float speed = next_t() * 2.0f + 3.0f;
  // Each component is shifted by up to 0.25 before scaling, which opens the stream into a narrow
  // spray.
  p->velocity3.x = (direction.x + (next_t() - 0.5f) * 0.5f) * speed;
  p->velocity3.y = (direction.y + (next_t() - 0.5f) * 0.5f) * speed;
  p->velocity3.z = (direction.z + (next_t() - 0.5f) * 0.5f) * speed;
}

void impact_first(EffectInstance* e) {
  // The pool comes first: if it can't be created the whole burst is dropped, fragments included.
  if (particle_pool_create(e, kImpactPoolType, kImpactPoolSize) == 0) {
    end(e);
    return;
  }
  e->flags = kEffectVisible;
  e->scale = 0xffd8;
  const Mat4 frame = impact_frame(e);
  for (uint32_t i = 0; i < kFragments; ++i) {
    EffectInstance* f = make(kFragmentId, e->owner.get());
    if (f == nullptr) continue;
    const uint32_t v = next_word();
    // One random word sets both the fragment's look and its direction. Changing how its bits are
    // used in either place changes the spread of the other only if the same bits are moved.
    em03_fx_fragment_init(f, v);
    // The sum spans 3072 to 3838, roughly 270 to 337 degrees, while the pitch covers the full
    // turn.
    const int32_t yaw = int32_t((v >> 8 & 0x1ff) + (v >> 11 & 0xff) + 3072);
    const int32_t pitch = int32_t(v >> 14 & 0xfff);
    const Vec4 local{calc_cos(pitch) * calc_sin(yaw), calc_sin(pitch), calc_cos(pitch) * calc_cos(yaw),
                     0.0f};
    const Vec4 d = turn(frame, local);
    const float speed = next_t() * 2.5f + 8.5f;
    f->velocity = Vec4{d.x * speed, d.y * speed, d.z * speed, 0.0f};
    // A steady downward pull; the upward speed drops by 0.3 each time the acceleration is applied.
    f->acceleration = Vec4{0.0f, -0.3f, 0.0f, 0.0f};
    f->position = e->position;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // The trail lies along the frame's Y axis, 150 to either side of its origin, and the particles
  // stream off along the frame's first axis.
  Vec4 from{}, to{};
  Vu0ApplyMatrix(from, frame, Vec4{0.0f, -kTrailHalf, 0.0f, 1.0f});
  Vu0ApplyMatrix(to, frame, Vec4{0.0f, kTrailHalf, 0.0f, 1.0f});
  Vec4 direction = frame.row[0];
  // Every other step of 1/150 along the segment, below its far end: 75 particles.
  for (uint32_t k = 0; 2 * k < kTrailSteps; ++k) {
    const float t = float(2 * k) / float(kTrailSteps);
    ParticleEntry* p = particle_alloc(pool);
    if (p == nullptr) continue;
    const Vec4 at{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                  from.z + (to.z - from.z) * t, 1.0f};
    trail_particle(reinterpret_cast<TrailParticle*>(p), at, direction);
  }
  e->state[0] = kPhaseRunning;
}

void impact(EffectInstance* e) {
  if (e->state[0] == kPhaseFirst) {
    impact_first(e);
    return;
  }
  // The instance stays on for its particles after the burst, and ends once there is no pool or the
  // walk over it returns 0.
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (pool == nullptr || particle_pool_each(pool, em03_fx_trail_step) == 0) end(e);
}

void fragment(EffectInstance* e) {
  Fields& f = fields(e);
  if (e->state[0] == kPhaseFirst) {
    f.base_y = g_AreaState.collision_default;
    // With 1 the fragment comes to rest at its first contact; with 2 it bounces once before that.
    f.bounces = uint8_t(1 + (next_word() & 1));
    e->state[0] = kPhaseRunning;
  }
  if (e->state[0] == kPhaseRunning) {
    CollisionWorld* world = collision_world_get();
    // The area's default height stands in until a ground height is found, and the last height
    // found is kept when a later lookup fails.
    float floor = 0.0f;
    if (world != nullptr && collision_ground_height(world, e->position, &floor, nullptr) != 0)
      f.base_y = floor;
    // The effect system moves it (flag 0x8) until it lies on the floor.
    e->angle_z = int16_t((e->angle_z + f.spin_step) & 0xfff);
    // The size, 4, holds the centre above the floor, and the position is put back there so that a
    // fast fall can't sink through it.
    if (e->position.y <= f.base_y + f.size) {
      e->position.y = f.base_y + f.size;
      f.grace = 0;
      if (f.bounces > 1) {
        --f.bounces;
        // A single factor scales all three components, so the bounce loses speed without bending.
        // The turn that follows is -511 to 512 units, up to 45 degrees either way, and fabs sends
        // it upwards.
        const float k = next_t();
        Vec4 v{e->velocity.x * k, e->velocity.y * k, e->velocity.z * k, 0.0f};
        Vec4 turned{};
        ascr_vec_rot_y(turned, v, int16_t(512 - int32_t(rand_int32() & 1023)));
        e->velocity = Vec4{turned.x, std::fabs(turned.y), turned.z, 0.0f};
      } else {
        // Turns the flags from 31 into 1. The cleared bits include 0x8, so the effect system no
        // longer moves the fragment.
        e->flags &= uint16_t(~0x1e);
        e->state[0] = kPhaseFading;
        f.timer = uint8_t(4 + (next_word() & 1));
      }
    }
  } else if (f.timer != 0) {
    --f.timer;
  } else {
    // After a wait of 4 or 5 updates the alpha falls from 127 in steps of 16 to 15, and the next
    // call ends it.
    fade(e, f.fade_step, 0);
  }
  // The screen test is held back for 128 updates, or until the first floor contact sets the grace
  // to 0. After that, a fragment that fails the projection is dropped.
  if (f.grace != 0) {
    --f.grace;
    return;
  }
  IVec4 screen{};
  float q = 0.0f;
  if (calc_trans_pers_q(screen, e->position, &q) == 0) end(e);
}

// ---- The meshes ----

struct MeshPoint {
  IVec4 screen;
  float q;
  float u, v;
  bool on;
};

Blend mesh_blend() {
  Blend b{};
  blend_of(1, b);
  return b;
}

void project(MeshPoint& p, const Vec4& world, float u, float v) {
  p.on = calc_trans_pers_clip(p.screen, world, CameraClipMatrix, &p.q, 0) != 0;
  p.u = u, p.v = v;
}

// One quad of two neighbouring rows as a textured strip of two pairs; false when the frame's
// arena is full.
bool quad(const EffectInstance* e, const MeshPoint* const corners[4], uint32_t colour) {
  // A vertex is 24 bytes: packed x and y, z, colour, q, and the two texture coordinates, four
  // bytes each.
  constexpr uint32_t kVertex = 24, kVertices = 4;
  const uint32_t bytes = kHeaderBytes + kVertex * kVertices;
  uint8_t* r = record_room(bytes);
  if (r == nullptr) return false;
  record_head_textured(r, kCodeStqStrip | size_field(2 * kVertices), mesh_blend(), 0,
                       e->texture.addr, 0);
  int32_t depth = 0;
  uint8_t* v = r + kHeaderBytes;
  for (uint32_t i = 0; i < kVertices; ++i) {
    const MeshPoint& p = *corners[i];
    put_xy(v, p.screen.x, p.screen.y);
    put32(v + 4, uint32_t(p.screen.z));
    put32(v + 8, colour);
    putf(v + 12, p.q);
    // The texture coordinates are stored multiplied by q so that the texture keeps its perspective
    // across the quad.
    putf(v + 16, p.q * p.u);
    putf(v + 20, p.q * p.v);
    // The whole quad is filed under the largest screen z of its corners.
    depth = std::max(depth, p.screen.z);
    v += kVertex;
  }
  record_done((bytes + 15) & ~15u);
  record_insert(r, depth);
  return true;
}

// The quads between neighbouring rows of a rows x cols grid (cols wrapping round for a ring)
// whose corners are all on screen.
void draw_grid(const EffectInstance* e, const MeshPoint* grid, uint32_t rows, uint32_t cols,
               bool wrap) {
  const uint32_t colour = (e->colour & 0x00ffffff) | uint32_t(fields(e).alpha) << 24;
  // A wrapped grid of 8 columns has 8 spans, the last joining column 7 to column 0. An open grid
  // of 9 also has 8, and there the modulo never takes effect.
  const uint32_t spans = wrap ? cols : cols - 1;
  for (uint32_t r = 0; r + 1 < rows; ++r)
    for (uint32_t c = 0; c < spans; ++c) {
      const uint32_t n = (c + 1) % cols;
      // The corners go down one column and then down the next, the zigzag order that a strip
      // needs.
      const MeshPoint* q[4] = {&grid[r * cols + c], &grid[(r + 1) * cols + c],
                               &grid[r * cols + n], &grid[(r + 1) * cols + n]};
      // One corner off screen drops the whole quad, as nothing here clips it.
      if (!q[0]->on || !q[1]->on || !q[2]->on || !q[3]->on) continue;
      if (!quad(e, q, colour)) return;
    }
}

Mat4 instance_frame(const EffectInstance* e) {
  Mat4 m{};
  calc_rot_matrix_xyz(m, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  m.row[3] = e->position;
  return m;
}

void draw_ring(EffectInstance* e, GameObject* owner) {
  const Em03Work* w = em03_work(owner);
  const uint8_t part_kind = w != nullptr && w->is_em31 ? kEm31WeaponKind : kEm03WeaponKind;
  // The ring is drawn in the space of the weapon's first joint, so without the weapon part or its
  // model there is nothing to draw.
  PartObject* part = part_find(owner, part_kind, 0);
  const Model* m = part != nullptr ? part->model.get() : nullptr;
  if (m == nullptr || m->joint_count == 0) return;
  const Mat4& joint = *model_world_matrix(m, 0);
  const Fields& f = fields(e);
  constexpr uint32_t kRows = 4, kCols = 8;
  MeshPoint grid[kRows * kCols];
  for (uint32_t i = 0; i < kRows; ++i)
    for (uint32_t k = 0; k < kCols; ++k) {
      const int32_t a = int32_t(k) * 512 + f.spin;
      const Vec4 local{calc_sin(a) * f.radius, 5.0f * float(i) - f.size, calc_cos(a) * f.radius,
                       1.0f};
      Vec4 world{};
      Vu0ApplyMatrix(world, joint, local);
      project(grid[i * kCols + k], world, float(k) / 8.0f, float(i) / 4.0f);
    }
  draw_grid(e, grid, kRows, kCols, true);
}

void draw_spin_glow(EffectInstance* e, GameObject* owner) {
  constexpr uint32_t kRows = 8, kCols = 16;
  constexpr float kShift[kRows] = {0, 5, 15, 20, 15, 5, -5, -10};
  const Fields& f = fields(e);
  const Mat4 frame = instance_frame(e);
  // The owner may be the thrown part instead of the enemy, and then the enemy's kind is found in
  // owner_kind.
  const uint8_t kind = owner->class_id == 4 ? static_cast<PartObject*>(owner)->owner_kind
                                             : owner->kind;
  // The texture holds two glows, one above the other: em03 reads v from 0 to 0.4375 and other
  // kinds from 0.5 to 0.9375.
  const float v0 = kind == kEm03Kind ? 0.0f : 0.5f;
  MeshPoint grid[kRows * kCols];
  for (uint32_t r = 0; r < kRows; ++r) {
    const float radius = f.radius + 12.5f * float(r);
    for (uint32_t k = 0; k < kCols; ++k) {
      const int32_t a = int32_t(k) * 256 + f.spin;
      // Rows widen by 12.5 and climb by 25, making a funnel. The shift is added after the spin is
      // worked out, so the bend in the funnel stays put while its surface turns.
      const Vec4 local{calc_sin(a) * radius + kShift[r], 25.0f * float(r) - f.size,
                       calc_cos(a) * radius + kShift[r], 1.0f};
      Vec4 world{};
      Vu0ApplyMatrix(world, frame, local);
      project(grid[r * kCols + k], world, float(k) / 16.0f, v0 + float(r) / 16.0f);
    }
  }
  draw_grid(e, grid, kRows, kCols, true);
}

void draw_crescent(EffectInstance* e) {
  constexpr uint32_t kRows = 3, kCols = 9;
  const Mat4 frame = instance_frame(e);
  MeshPoint grid[kRows * kCols];
  for (uint32_t i = 0; i < kCols; ++i) {
    // f runs from -1 to 1. In the middle x is 0, z is 50 and the edge is 10; at the tips x is 150
    // either way and both z and the edge are 0, so the shape tapers to its ends.
    const float f = (float(i) - 4.0f) / 4.0f;
    const float x = 150.0f * f, z = 50.0f - 50.0f * f * f, edge = 10.0f * (1.0f - f * f);
    const Vec4 local[kRows] = {{x, edge, z - 100.0f, 1.0f}, {x, 0.0f, z, 1.0f},
                               {x, -edge, z - 100.0f, 1.0f}};
    const float u = i + 1 == kCols ? 0.99f : 0.12375f * float(i);
    for (uint32_t r = 0; r < kRows; ++r) {
      Vec4 world{};
      Vu0ApplyMatrix(world, frame, local[r]);
      project(grid[r * kCols + i], world, u, 0.245f * float(r));
    }
  }
  draw_grid(e, grid, kRows, kCols, false);
}

}  // namespace

Em03FxFields& em03_fx_fields(EffectInstance* e) {
  return *reinterpret_cast<Em03FxFields*>(e->parameters);
}

void em03_weapon_fx(GameObject* o) {
  const Em03Work* w = em03_work(o);
  EffectInstance* e = make(kRingId[w != nullptr && w->is_em31 ? 1 : 0], o);
  if (e != nullptr) e->drawn = 0;
}

void em03_spin_fx(GameObject* part) {
  if (part == nullptr) return;
  make(kSpinGlowId, part);
  // Made separately from the spin glow, so either may fail without the other. It is tilted a
  // quarter turn (0x400) instead of taking the part's angle_z.
  if (EffectInstance* e = make(kFollowGlowId, part)) {
    e->owner2 = part;
    e->angle_x = part->angles.x;
    e->angle_y = part->angles.y;
    e->angle_z = 0x400;
  }
}

void em03_impact_fx(GameObject* object, const Vec4& point, const Mat4& matrix) {
  EffectInstance* e = make(kImpactId, object);
  if (e == nullptr) return;
  if (object != nullptr) {
    e->angle_x = object->angles.x;
    e->angle_y = object->angles.y;
    e->angle_z = object->angles.z;
  }
  e->position = point;
  Mat4 inverse{};
  // The stored frame is the inverse of the matrix passed in, and it must be stored before the
  // first update, where impact_first reads it to aim the fragments and the trail.
  Vu0InvertRigidMatrix(inverse, matrix);
  impact_frame_store(e, inverse);
}

void em03_fx_fragment_init(EffectInstance* e, uint32_t value) {
  Fields& f = fields(e);
  e->flags = 31;
  effect_frame_list(e, next_word() & 1, next_word() & 15);
  e->colour = 0x7f7f7f7f;
  f.alpha = 0x7f;
  e->blend = 1;
  e->palette = 2;
  e->rotation = uint16_t((value >> 14 & 7) | 0x80);
  e->angle_z = int16_t((value >> 17 & 0xfff) ^ 0x39e);
  e->scale = 0xfff6;
  f.grace = 128;
  f.size = 4.0f;
  // Gives a spin of -31 to 32 units per update, in either direction.
  f.spin_step = int8_t(32 - int32_t((value >> 8 & 0x3f) ^ 0x29));
  f.fade_step = 16;
}

// Returns 0 when the particle is finished and 1 while it lives. family_byte is the stage counter:
// it counts up in the fade-in and is then reloaded to count down the hold and the fade-out.
int32_t em03_fx_trail_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<TrailParticle*>(entry);
  ParticleEntry& h = p->sprite.head;
  TrailBytes& b = trail_bytes(p);
  uint32_t alpha = p->sprite.colour >> 24;
  switch (h.life_state) {
    case kParticleFadeIn: {
      ++h.family_byte;
      // With a fade-in of 2 the alpha is 128 * 1 / 2 = 64 and then the full 128, which starts the
      // hold.
      alpha = uint32_t(h.life_max) * h.family_byte / std::max<uint8_t>(h.fade_in_step, 1);
      if (h.family_byte >= h.fade_in_step || alpha >= h.life_max) {
        alpha = h.life_max;
        h.family_byte = uint8_t(h.hold);
        h.life_state = kParticleHold;
      }
      break;
    }
    case kParticleHold:
      if (--h.family_byte <= 1) {
        h.family_byte = uint8_t(h.family_word);
        h.life_state = kParticleFadeOut;
      }
      break;
    default: {
      if (h.family_byte <= 1) return 0;
      --h.family_byte;
      // With a fade-out of 12 the first step gives 128 * 10 / 12 = 106. The particle is removed
      // when the counter gets down to 1.
      alpha = uint32_t(h.life_max) * (h.family_byte - 1u) / std::max<uint16_t>(h.family_word, 1);
      if (h.family_byte <= 1 || alpha == 0) return 0;
      break;
    }
  }
  p->sprite.colour = (p->sprite.colour & 0x00ffffff) | alpha << 24;
  const int32_t size = int32_t(p->sprite.scale) + b.growth;
  if (size <= 0) return 0;
  p->sprite.scale = uint16_t(std::min(size, 0xffff));
  p->sprite.rotation = uint16_t((p->sprite.rotation + b.spin_step) & 0xfff);
  if (b.move_counter != 0) {
    // The particle's own speed falls in a straight line: with 14 of 28 frames left it moves at
    // half speed. The shared base velocity is added unscaled.
    const float k = float(b.move_counter) / float(std::max<uint8_t>(b.move_frames, 1));
    const Vec4& base = g_EffectManager.base_velocity;
    p->sprite.position.x += p->velocity3.x * k + base.x;
    p->sprite.position.y += p->velocity3.y * k + base.y;
    p->sprite.position.z += p->velocity3.z * k + base.z;
    --b.move_counter;
  }
  return 1;
}

void em03_fx_update(EffectInstance* e) {
  switch (kind_of(e)) {
    case kKindRing: ring(e); break;
    case kKindSpinGlow: spin_glow(e); break;
    case kKindSpark: spark(e); break;
    case kKindPiece: piece(e); break;
    case kKindFollowGlow: follow_glow(e); break;
    case kKindImpact: impact(e); break;
    case kKindFragment: fragment(e); break;
    // An id with an unknown kind is ended, so it doesn't stay in the list with no update.
    default: end(e); break;
  }
}

void em03_fx_draw(EffectInstance* e) {
  GameObject* owner = e->owner.get();
  const uint8_t kind = kind_of(e);
  // The crescent is drawn from its own frame alone, so it is handled before the owner check and
  // can still fade once the owner is gone.
  if (kind == kKindFollowGlow) {
    draw_crescent(e);
    return;
  }
  if (owner == nullptr || (kind != kKindRing && kind != kKindSpinGlow)) return;
  // The draw can end the effect too, when the owner is in routine 2 or 3.
  if (owner->routine == 2 || owner->routine == 3) {
    end(e);
    return;
  }
  if (kind == kKindRing)
    draw_ring(e, owner);
  else
    draw_spin_glow(e, owner);
}
