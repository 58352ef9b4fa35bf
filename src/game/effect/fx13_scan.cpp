// The gate's scan: every 11 frames each joint of the owner's model that crosses the gate throws
// off a sprite particle.
#include <cstdint>

#include "base/calc.h"
#include "base/calc_geom.h"
#include "class/c_model.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/fx13_common.h"
#include "game/effect/fx13_routines.h"
#include "game/effect/fx13_world.h"
#include "sdk/vu0_math.h"

namespace {

using namespace fx13;

// Tests the joints of the owner's model against the gate's rectangle and fills a particle pool
// from the hits. fx13_scan_pool_create has to succeed first, as fx13_scan_step kills a scan
// without a buffer. The step alternates one emitting update with ten pausing ones until the
// counter set by the gate runs out, then gives the particles time to fade. It works in the same
// GateFields layout as the gate, but on its own copy.
constexpr uint8_t kPoolType = 4;
constexpr uint16_t kPoolSize = 500;
constexpr int16_t kDepthBias = -100;
constexpr int32_t kPauseFrames = 10;
constexpr int32_t kEndFrames = 60;
constexpr float kProbe = 150.0f;
constexpr float kLift = 5.0f;
constexpr uint32_t kParticleColour = 0x2A3D4931;
constexpr uint32_t kParticleList = 17;

constexpr float kSx[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
constexpr float kSy[4] = {0.0f, 0.0f, 1.0f, 1.0f};

enum ScanState : uint8_t { kEmit, kPause, kEnding };

// Type-4 entries: the sprite, then its velocity in the family bytes.
struct ScanParticle {
  SpriteParticle sprite;
  Vec4 velocity;
};
// emit and fx13_scan_particle_step cast pool entries to this type, so its size must stay at the 64
// bytes asserted here.
static_assert(sizeof(ScanParticle) == 64);

// The w of the first operand is kept, so a point moved by a direction stays a point.
Vec4 add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }

void corners(EffectInstance* e, const Mat4& r, Vec4* c) {
  const GateFields& g = fields<GateFields>(e);
  for (int i = 0; i < 4; ++i) {
    const float x = kSx[i] * g.width;
    float y = g.height - kSy[i] * g.height;
    if (!g.lying_flat) {
      // position is the owner's place, so the depth is added here. The flat branch starts from
      // prev_position, which already contains it.
      c[i] = add(e->position, turn(r, Vec4{x, y, g.depth, 0}));
      c[i].y -= g.height / 7.0f;
    } else {
      y -= g.height * 0.5f;
      c[i] = add(e->prev_position, turn(r, Vec4{x, y, 0, 0}));
      c[i].y += g.depth * 0.1f;
    }
    c[i].w = 1.0f;
  }
}

void emit(EffectInstance* e, ParticlePool* pool, const Mat4& r, EffectFrameRecord* frame,
          const Mat4& joint, const Vec4& hit) {
  auto* p = reinterpret_cast<ScanParticle*>(particle_alloc(pool));
  if (!p) return;
  const GateFields& g = fields<GateFields>(e);
  SpriteParticle& s = p->sprite;
  s.head.family_byte = 0;
  s.colour = kParticleColour;
  s.turned = 1;
  s.blend = 1;
  s.palette = 0;
  s.scale = uint16_t(7 + (rand_r() & 63));
  // Gives 2048 to 4095, the upper half of a turn.
  s.rotation = uint16_t(4095 - (rand_r() & 0x7FF));
  s.frame = frame;
  // Lifts the sprite 5 units off the gate along its facing.
  s.position = add(hit, turn(r, Vec4{0, 0, kLift, 0}));
  if (g.lying_flat) {
    // On a flat gate the sprites are spread around the hit, over half the gate's width in x and
    // half its height in z.
    s.position.x += (rand_f() - 0.5f) * g.width * 0.5f;
    s.position.y += g.depth / 7.0f;
    s.position.z += (rand_f() - 0.5f) * g.height * 0.5f;
  }
  s.position.w = 1.0f;
  Vec4 v = turn(r, Vec4{0, 0, 4.0f * rand_f(), 0});
  Mat4 m;
  // The speed first points along the gate's facing. It is then tilted by up to a quarter turn
  // about x, spun by up to half a turn either way about z, and last turned by the joint.
  calc_rot_matrix_x(m, int32_t(rand_r() & 0x7FF) - 1024);
  v = turn(m, v);
  calc_rot_matrix_z(m, int32_t(rand_r() & 0xFFF) - 2048);
  v = turn(m, v);
  p->velocity = turn(joint, v);
}

void scan_joints(EffectInstance* e, const Mat4& r) {
  Vec4 c[4];
  corners(e, r, c);
  Vec4 n = turn(r, Vec4{0, 0, 1, 0});
  Vu0NormalizeVector(n, n);
  const Vec4 probe = turn(r, Vec4{0, 0, kProbe, 0});
  // The two triangles share the edge from corner 0 to corner 3 and together cover the rectangle.
  const Vec4 first[3] = {c[1], c[0], c[3]};
  const Vec4 second[3] = {c[0], c[2], c[3]};
  const Fx13Owner o = fx13_owner(e->owner.addr);
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  EffectFrameRecord* frame = effect_frame_list_at(e, kParticleList);
  const uint32_t joints = o.model ? o.model->joint_count : 0;
  for (uint32_t j = 0; j < joints; ++j) {
    const Mat4* m = model_world_matrix(o.model, j);
    // The first joint without a matrix ends the pass, so later joints are not tested.
    if (!m) break;
    const Vec4 start = m->row[3];
    const Vec4 end = add(start, probe);
    Vec4 hit;
    // A joint counts when a line of 150 units from it along the gate's facing meets the gate. The
    // second triangle is tried only if the first is missed, so a hit on the shared edge emits
    // once.
    if (geom_segment_triangle(hit, first, n, end, start) ||
        geom_segment_triangle(hit, second, n, end, start))
      emit(e, pool, r, frame, *m, hit);
  }
}

}  // namespace

void fx13_scan_pool_create(EffectInstance* e) {
  if (!particle_pool_create(e, kPoolType, kPoolSize)) {
    e->flags = kEffectKillBefore | kEffectKillAfter;
    return;
  }
  e->depth_bias = kDepthBias;
}

int32_t fx13_scan_particle_step(ParticleEntry* entry) {
  auto* p = reinterpret_cast<ScanParticle*>(entry);
  SpriteParticle& s = p->sprite;
  // Particles move on every second frame only.
  s.head.family_byte ^= 1;
  if (!s.head.family_byte) return 1;
  const uint8_t a = uint8_t(s.colour >> 24);
  // Alpha 0x2A = 42 allows 42 moves, which add 42 * 6 = 252 to the scale; call 85 answers 0.
  if (a == 0) return 0;
  s.position = add(s.position, p->velocity);
  s.scale = uint16_t(s.scale + 6);
  s.colour = (s.colour & 0x00ffffffu) | uint32_t(a - 1) << 24;
  return 1;
}

void fx13_scan_step(EffectInstance* e) {
  if (owner_gone(e)) return;
  GateFields& g = fields<GateFields>(e);
  uint8_t& state = e->state[0];
  // With a counter of 110 the scan emits on updates 1, 12 and so on up to 100, ten times in all,
  // and update 110 starts the end. The test for 0 keeps later updates from setting scan_frames
  // back.
  if (g.counter != 0 && --g.counter == 0) {
    state = kEnding;
    g.scan_frames = 0;
  }
  if (!e->buffer) {
    kill(e);
    return;
  }
  Mat4 r;
  gate_rotation(e, g.lying_flat != 0, r);
  switch (state) {
    case kPause:
      if (++g.scan_frames == kPauseFrames) {
        state = kEmit;
        g.scan_frames = 0;
      }
      break;
    case kEnding:
      // Update 110 already counts as the first of the 60, so the kill falls on update 169. A
      // particle from update 100 still has alpha 7 then.
      if (++g.scan_frames == kEndFrames) {
        // The particles still alive go with it.
        kill(e);
        return;
      }
      break;
    case kEmit:
      scan_joints(e, r);
      state = kPause;
      break;
    default:
      break;
  }
  particle_pool_each(emu::to_ptr<ParticlePool>(e->buffer), fx13_scan_particle_step);
}
