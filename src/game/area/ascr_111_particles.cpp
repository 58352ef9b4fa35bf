// E111A's particle effect on the summoner's blade: motes along the blade and over the body, a
// burst from the chest when its time runs out, then the motes fade and the effect ends with its
// last particle.
#include <cstring>
#include <iterator>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "game/area/ascr_111.h"
#include "game/effect/effect_frame_record.h"
#include "game/effect/particle_pool.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kPoolType = 5;
constexpr uint16_t kPoolSize = 1024;
// This bit goes into the effect's flags when the burst is made. colour_step reads it to move
// cycling motes on, and the last line of ascr_111_particles reads it to allow the effect to end.
constexpr uint16_t kBurstDone = 0x1000;
constexpr uint32_t kBurstJoint = 43;
constexpr uint32_t kJointsMax = 64;
constexpr uint32_t kBurstCount = 128;
constexpr float kBladeSpacing = 6.0f;

// The blade line in the part's own space.
constexpr Vec4 kBlade[] = {
    {0, 0, -154, 1}, {0, 0, -32, 1}, {-12, 0, 8, 1}, {-12, 0, 54, 1}, {10, 0, 128, 1}};
// Five blade points make four segments, and segment s runs from point s to point s + 1.
constexpr uint32_t kSegments = std::size(kBlade) - 1;

// Mode bits.
constexpr uint8_t kFollowJoint = 1, kMove = 2, kOnBlade = 3, kHowMask = 0x7;
// These are separate bits above the low three, so they combine freely with the placing mode under
// kHowMask.
constexpr uint8_t kGrows = 0x10, kFading = 0x80;

// Colour phases of a fading particle.
constexpr uint8_t kCycling = 0, kWaiting = 1, kFadingOut = 2;

// Indexed with a mask of 15, so the cycle wraps from entry 15 back to entry 0.
constexpr uint32_t kCycleTable[16] = {0x386188, 0x365D84, 0x355A80, 0x34567C, 0x335378, 0x324F74,
                                      0x314C70, 0x30486C, 0x2F4569, 0x2F486D, 0x304C71, 0x314F75,
                                      0x325379, 0x33577D, 0x345A81, 0x355E86};
// Walked once by fade_walk, which then stays on the last entry.
constexpr uint32_t kFadeTable[16] = {0x265274, 0x224A6B, 0x1E4363, 0x1A3C5B, 0x173553, 0x15324E,
                                     0x142F4A, 0x132C45, 0x122941, 0x11263C, 0x102338, 0x0F2034,
                                     0x0E1D2F, 0x0D1A2B, 0x0C1726, 0x0B1422};

// A particle: the sprite the pool draws, then its motion. The head's spare bytes hold the mode
// (family byte), the colour phase (life), the alpha step and top (life step, life max), the
// countdown (fade-in step), the colour index (life state) and the joint or size step (hold);
// its word holds the size factor in 8.8. The sprite's spare byte counts the frames left of its
// frame record. A particle on the blade keeps its point where a moving one keeps its velocity.
struct Mote {
  SpriteParticle sprite;
  Vec4 velocity;  // mode 3: the point in the part's frame
  Vec4 acceleration;
};
// Motes are cast straight over pool entries in new_mote and ascr_111_particle_step, so a change to
// the layout has to stop the build here.
static_assert(sizeof(Mote) == 80);

uint8_t& mode(Mote* m) { return m->sprite.head.family_byte; }
uint8_t& phase(Mote* m) { return m->sprite.head.life; }
uint8_t& alpha_step(Mote* m) { return m->sprite.head.life_step; }
uint8_t& alpha_top(Mote* m) { return m->sprite.head.life_max; }
uint8_t& countdown(Mote* m) { return m->sprite.head.fade_in_step; }
uint8_t& colour_index(Mote* m) { return m->sprite.head.life_state; }
// One field with two meanings: the joint number under kFollowJoint, the growth of the scale per
// step under kGrows. The two modes must not be combined, or joint 20 would also grow by 20 a step.
uint16_t& joint_or_step(Mote* m) { return m->sprite.head.hold; }
uint8_t& frames_left(Mote* m) { return m->sprite.pad17; }

uint8_t alpha(const Mote* m) { return uint8_t(m->sprite.colour >> 24); }
// Clamps before shifting, so 300 becomes 255 and the low 24 colour bits stay as they are.
void set_alpha(Mote* m, uint32_t a) {
  m->sprite.colour = (m->sprite.colour & 0x00ffffffu) | (a > 255 ? 255 : a) << 24;
}
void set_rgb(Mote* m, uint32_t rgb) {
  m->sprite.colour = (m->sprite.colour & 0xff000000u) | (rgb & 0x00ffffffu);
}

float r01() { return float(rand_real2()); }
uint32_t bits(uint32_t mask) { return rand_int32() & mask; }

// What a frame's particles read of their effect: set before the pool is walked.
struct Scene {
  EffectInstance* effect;
  GameObject* actor;
  GameObject* part;
};
// The pool walk hands ascr_111_particle_step only the entry, so everything else reaches it through
// this record. ascr_111_particles refills it on each call; a step run outside that call would see
// the previous effect's pointers.
Scene g_scene;

// Takes the translation row of the joint's world matrix. Without a matrix it falls back to the
// object's own position, and without an object to the origin.
Vec4 joint_pos(const GameObject* o, uint32_t k) {
  if (const Mat4* m = o ? model_world_matrix(o->model.get(), k) : nullptr)
    return Vec4{m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
  return o ? o->position : Vec4{0, 0, 0, 1};
}

// With a world matrix the point is turned and moved with the part. Without one it is only moved: a
// part at (100, 0, 50) puts the point (0, 0, -154) at (100, 0, -104).
Vec4 in_part_frame(const Vec4& p) {
  const Mat4* m = g_scene.part ? model_world_matrix(g_scene.part->model.get(), 0) : nullptr;
  if (!m) {
    const Vec4 base = g_scene.part ? g_scene.part->position : Vec4{};
    return Vec4{base.x + p.x, base.y + p.y, base.z + p.z, 1.0f};
  }
  Vec4 out;
  Vu0ApplyMatrix(out, *m, Vec4{p.x, p.y, p.z, 1.0f});
  return out;
}

// Gives 0 when joint 0 has no matrix, which callers take as no body to emit from, and otherwise at
// most 64.
uint32_t actor_joints() {
  const Model* model = g_scene.actor ? g_scene.actor->model.get() : nullptr;
  if (!model || !model_world_matrix(model, 0)) return 0;
  return model->joint_count < kJointsMax ? model->joint_count : kJointsMax;
}

// A random frame record of the effect's first four lists; false when its data has none.
bool random_frame(Mote* m) {
  const uint32_t at = effect_frame_record(g_scene.effect, bits(3), 0);
  if (!at) return false;
  m->sprite.frame = emu::cptr<EffectFrameRecord>(at);
  frames_left(m) = m->sprite.frame->duration;
  return true;
}

Mote* new_mote(ParticlePool* pool, uint8_t how) {
  auto* m = reinterpret_cast<Mote*>(particle_alloc(pool));
  if (!m) return nullptr;
  // The pool's own index and links live in the head that the clearing below wipes, so they are
  // saved first and put back after it. Losing them would break the pool's lists.
  const uint16_t index = m->sprite.head.index, prev = m->sprite.head.prev,
                 next = m->sprite.head.next;
  *m = Mote{};
  m->sprite.head.index = index;
  m->sprite.head.prev = prev;
  m->sprite.head.next = next;
  mode(m) = how;
  m->sprite.scale = 128;
  // A mote without a frame record is still returned, but its null frame makes frame_step fail, so
  // it ends at its first step.
  if (!random_frame(m)) {
    m->sprite.frame = nullptr;
    frames_left(m) = 0;
  }
  return m;
}

// Fixed point with eight fraction bits: 0.18 becomes 46.
void size_factor(Mote* m, float f) { m->sprite.head.family_word = uint16_t(f * 256.0f); }

// ---- Phase set-ups.

void lay_first_frame(ParticlePool* pool) {
  const uint32_t joints = actor_joints();
  for (uint32_t j = 0; j < joints; ++j) {
    Mote* m = new_mote(pool, kFading | kFollowJoint);
    if (!m) return;
    joint_or_step(m) = uint16_t(j);
    colour_index(m) = uint8_t(bits(15));
    alpha_step(m) = 4;
    alpha_top(m) = 48;
    m->sprite.position = joint_pos(g_scene.actor, j);
  }
  for (uint32_t s = 0; s < kSegments; ++s) {
    const Vec4 a = kBlade[s], b = kBlade[s + 1];
    const Vec4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    const float length = calc_vec_length(d);
    // Each segment starts again at its own first point. The first one is 122 long and gets motes
    // at 0, 6, up to 120, which makes 21.
    for (float t = 0; t <= length; t += kBladeSpacing) {
      Mote* m = new_mote(pool, kFading | kOnBlade);
      if (!m) return;
      // A segment of no length still runs the loop once, at t = 0, and must not divide by zero.
      const float u = length > 0 ? t / length : 0;
      m->velocity = Vec4{a.x + d.x * u, a.y + d.y * u, a.z + d.z * u, 1.0f};
      colour_index(m) = uint8_t(bits(15));
      alpha_step(m) = 4;
      alpha_top(m) = 48;
      m->sprite.position = in_part_frame(m->velocity);
    }
  }
}

void jitter(Vec4& p, float half) {
  p.x += (r01() * 2 - 1) * half;
  p.y += (r01() * 2 - 1) * half;
  p.z += (r01() * 2 - 1) * half;
}

// The velocity starts at four times the acceleration, so the steps moved are 4a, 5a, 6a and so on.
// The alpha is set to its top at once because motes without kFading never pass through the alpha
// ramp in colour_step.
void drifting(Mote* m, const Vec4& a, float factor, uint16_t step, uint16_t size, uint8_t top) {
  m->acceleration = a;
  m->velocity = Vec4{4 * a.x, 4 * a.y, 4 * a.z, 0};
  size_factor(m, factor);
  joint_or_step(m) = step;
  m->sprite.scale = size;
  alpha_top(m) = top;
  set_alpha(m, top);
}

void emit(ParticlePool* pool) {
  const uint32_t joints = actor_joints();
  const Vec4 centre = joint_pos(g_scene.actor, 0);
  // The direction runs from the actor's joint 0 to the effect's position, so the caller must have
  // moved the effect to the part before this is called.
  const Vec4& from = g_scene.effect->position;
  Vec4 away{from.x - centre.x, from.y - centre.y, from.z - centre.z, 0};
  Vec4 dir{};
  Vu0NormalizeVector(dir, away);
  // Setting bit 3 over two random bits gives 8 to 11 body motes. The joint test in the loop below
  // also keeps the remainder by joints from dividing by zero.
  const uint32_t n = bits(3) | 8;
  for (uint32_t k = 0; k < n && joints; ++k) {
    Mote* m = new_mote(pool, kGrows | kMove);
    if (!m) return;
    Vec4 p = joint_pos(g_scene.actor, rand_int32() % joints);
    jitter(p, 12.5f);
    m->sprite.position = p;
    const float s = 0.12f + 0.12f * r01();
    drifting(m, Vec4{dir.x * s, dir.y * s, dir.z * s, 0}, 0.18f + 0.18f * r01(),
             uint16_t(24 + bits(7)), uint16_t(128 + bits(63)), uint8_t(40 + bits(15)));
  }
  for (uint32_t s = 0; s < kSegments; ++s) {
    const uint32_t count = 1 + bits(1);
    for (uint32_t k = 0; k < count; ++k) {
      Mote* m = new_mote(pool, kGrows | kMove);
      if (!m) return;
      const float u = r01();
      const Vec4 a = kBlade[s], b = kBlade[s + 1];
      Vec4 p = in_part_frame(Vec4{a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u,
                                  a.z + (b.z - a.z) * u, 1.0f});
      jitter(p, 7.5f);
      m->sprite.position = p;
      const int32_t t = int32_t(bits(0xfff));
      const float f = 0.1f + 0.1f * r01();
      // The drift has no y part, so blade motes spread level in a random direction.
      drifting(m, Vec4{calc_sin(t) * f, 0, calc_cos(t) * f, 0}, 0.15f + 0.15f * r01(),
               uint16_t(12 + bits(3)), uint16_t(64 + bits(31)), uint8_t(40 + bits(15)));
    }
  }
}

// The low five bits of i choose the direction: bit 1 the sign of the pitch, bit 0 the side of the
// spread, bits 2 to 4 one of eight yaw sectors. The 32 combinations repeat four times over 128
// motes. For i = 13 the pitch is 512 to 1023 and the yaw 1536 to 2047.
void burst(ParticlePool* pool) {
  const Vec4 at = joint_pos(g_scene.actor, kBurstJoint);
  for (uint32_t i = 0; i < kBurstCount; ++i) {
    Mote* m = new_mote(pool, kFading | kGrows | kMove);
    if (!m) return;
    const int32_t spread = int32_t(bits(0x1ff));
    const int32_t pitch = ((i & 2) ? -512 : 512) + ((i & 1) ? spread : -spread);
    const int32_t yaw = int32_t((i >> 2) & 7) * 512 + int32_t(bits(0x1ff));
    Mat4 turn;
    calc_rot_matrix_zxy(turn, AngleVec{int16_t(pitch), int16_t(yaw), 0});
    Vec4 offset;
    Vu0ApplyMatrix(offset, turn, Vec4{0, 0, 5 + 3 * r01(), 0});
    m->sprite.position = Vec4{at.x + offset.x, at.y + offset.y, at.z + offset.z, 1.0f};
    m->velocity = offset;
    // One hundredth of the starting velocity, pointing backwards: the speed falls evenly and would
    // reach zero after 100 steps.
    m->acceleration = Vec4{-0.01f * offset.x, -0.01f * offset.y, -0.01f * offset.z, 0};
    size_factor(m, 0.3f + 0.3f * r01());
    countdown(m) = uint8_t(5 + bits(3));
    colour_index(m) = uint8_t(bits(15));
    joint_or_step(m) = uint16_t(16 + bits(3));
    alpha_top(m) = uint8_t(56 + bits(7));
    // With a step of 24 to 27 and a top of 56 to 63, the alpha climbs from zero to its top on the
    // third step.
    alpha_step(m) = uint8_t(24 + bits(3));
    m->sprite.scale = uint16_t(96 + bits(15));
  }
}

// The frame record's next one, as a frame sequence walks: false at the list's end.
bool frame_step(Mote* m) {
  const EffectFrameRecord* f = m->sprite.frame.get();
  if (!f) return false;
  if (frames_left(m) > 1) {
    --frames_left(m);
    return true;
  }
  // The next record is tested for the end mark before its flags are read. In a looping record the
  // duration is not a time but the number of records to go back.
  ++f;
  if (f->duration == 0) return false;
  if (f->flags & kFrameLoop) f -= f->duration;
  m->sprite.frame = emu::cptr<EffectFrameRecord>(emu::to_addr(f));
  frames_left(m) = f->duration;
  return true;
}

// The index stops at 16, past the table, and from then on the last colour is held.
void fade_walk(Mote* m) {
  const uint8_t i = colour_index(m);
  set_rgb(m, kFadeTable[i < 16 ? i : 15]);
  if (i < 16) colour_index(m) = uint8_t(i + 1);
}

void colour_step(Mote* m) {
  if (!(mode(m) & kFading)) {
    fade_walk(m);
    return;
  }
  // The sum is made in 32 bits, so it cannot wrap at 255 before it is compared with the top.
  const uint32_t up = alpha(m) + alpha_step(m);
  set_alpha(m, up > alpha_top(m) ? alpha_top(m) : up);
  // The switch below reads the phase again, so a mote that leaves the cycle here already counts
  // down in the same step.
  if (phase(m) == kCycling && (g_scene.effect->flags & kBurstDone)) phase(m) = kWaiting;
  switch (phase(m)) {
    case kCycling:
      set_rgb(m, kCycleTable[colour_index(m) & 15]);
      colour_index(m) = uint8_t((colour_index(m) + 1) & 15);
      break;
    case kWaiting:
      set_rgb(m, kCycleTable[colour_index(m) & 15]);
      // Zero is tested before the decrement because joint and blade motes are given no countdown,
      // and a zero byte would wrap to 255.
      if (countdown(m) == 0 || --countdown(m) == 0) {
        // A fresh frame list starts here, and reaching its end is what finally removes the mote.
        // The colour index must restart too, since it now points into the fade table.
        random_frame(m);
        colour_index(m) = uint8_t(bits(3));
        phase(m) = kFadingOut;
      }
      break;
    default:
      fade_walk(m);
      break;
  }
}

void place(Mote* m) {
  // The mode is compared as a whole value, not bit by bit: kOnBlade is 3 and would also pass a
  // test for kMove.
  switch (mode(m) & kHowMask) {
    case kFollowJoint:
      m->sprite.position = joint_pos(g_scene.actor, joint_or_step(m));
      break;
    case kMove:
      m->sprite.position.x += m->velocity.x;
      m->sprite.position.y += m->velocity.y;
      m->sprite.position.z += m->velocity.z;
      m->velocity.x += m->acceleration.x;
      m->velocity.y += m->acceleration.y;
      m->velocity.z += m->acceleration.z;
      break;
    case kOnBlade:
      m->sprite.position = in_part_frame(m->velocity);
      break;
    default:
      break;
  }
  if (mode(m) & kGrows) m->sprite.scale = uint16_t(m->sprite.scale + joint_or_step(m));
}

bool owner_lost(const GameObject* o) {
  return !o || (o->flags & (kObjTakenAway | kObjHidden));
}

constexpr uint8_t kPhaseStarted = 1, kPhaseBurst = 2;
enum : uint32_t { kFrames = 0, kPhase = 2 };

void end(EffectInstance* e) {
  e->owner = nullptr;
  e->owner2 = nullptr;
  e->flags |= kEffectKillAfter;
}

}  // namespace

int32_t ascr_111_particle_step(ParticleEntry* entry) {
  auto* m = reinterpret_cast<Mote*>(entry);
  // The end of the frame list is the one way a mote ends, so a mote on a looping list lives until
  // its list is changed.
  if (!frame_step(m)) return 0;
  colour_step(m);
  place(m);
  return 1;
}

void ascr_111_particles(EffectInstance* e) {
  // Set before anything else, as every helper below reads the effect, actor and part from here.
  g_scene = Scene{e, e->owner.get(), e->owner2.get()};
  if (owner_lost(g_scene.actor) || owner_lost(g_scene.part)) {
    end(e);
    return;
  }
  uint8_t& phase_byte = e->parameters[kPhase];
  // Phase 0 means not set up yet. It moves on only once the pool exists and the first motes are
  // laid.
  if (phase_byte == 0) {
    // No pool, no particles: the effect ends before it writes anything.
    if (!particle_pool_create(e, kPoolType, kPoolSize)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->flags |= kEffectVisible;
    e->depth_bias = -40;
    lay_first_frame(emu::to_ptr<ParticlePool>(e->buffer));
    phase_byte = kPhaseStarted;
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  if (!pool) {
    end(e);
    return;
  }
  e->position = joint_pos(g_scene.part, 0);
  if (phase_byte == kPhaseStarted) {
    emit(pool);
    uint16_t left;
    std::memcpy(&left, e->parameters + kFrames, 2);
    left = uint16_t(left ? left - 1 : 0);
    std::memcpy(e->parameters + kFrames, &left, 2);
    // The count drops before the test, so a count of 1 and a count of 0 both burst on this call,
    // after one last emission.
    if (left == 0) {
      burst(pool);
      // Raised before the pool is walked, so old and new motes alike leave the colour cycle in
      // this same frame.
      e->flags |= kBurstDone;
      phase_byte = kPhaseBurst;
    }
  }
  const int32_t kept = particle_pool_each(pool, ascr_111_particle_step);
  // An empty pool ends the effect only after the burst; before it, the next call emits again.
  if (kept == 0 && (e->flags & kBurstDone)) end(e);
}
