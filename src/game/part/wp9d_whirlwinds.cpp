// The arena boss's whirlwinds (kind 0x9d), their funnel and their dust.
#include "game/part/wp9d_whirlwinds.h"

#include <algorithm>
#include <climits>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/particle_pool.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/wp9b_floor.h"
#include "game/part/wp_em1d_util.h"
#include "game/part/wp_enemy_util.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

// Launches a set of whirlwinds from the boss and runs their chase, hit volume, sound and effects.
// wp9d_spawn_set stores the thrower and lane in the work area, and whirlwind_init reads both to
// place the part, so they must be written before its first step. whirlwind_main then steers, moves
// and drops the part to the floor before it refreshes the hit volume. The funnel and dust are
// separate effect instances that copy the part's position while it lives and fade by themselves
// afterwards. The funnel's update and drawing share a strength value kept in the instance's
// parameter bytes.
static_assert(sizeof(WhirlwindWork) <= kWhirlwindPartWork);

namespace {

constexpr const char* kModule = "game\\part\\wp9d_whirlwinds";
constexpr uint8_t kKind = 0x9d;

constexpr uint8_t kSetCounts[4] = {2, 3, 3, 3};
// Indexed by difficulty, then by spawn order. Difficulty 0 spawns two, in lanes 0 and 2, so its
// third entry is not read.
constexpr uint16_t kLanes[4][3] = {{0, 2, 0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}};
// This and the next two tables are indexed by difficulty, which must stay within 0 to 3: a higher
// one chases longer, turns at least as sharply and moves faster.
constexpr uint16_t kChaseFrames[4] = {210, 240, 280, 300};
constexpr int32_t kTurnLimits[4] = {24, 24, 32, 40};
constexpr float kSpeeds[4] = {4.0f, 5.0f, 6.0f, 6.5f};
constexpr uint16_t kStartFrames = 15;
constexpr int16_t kStunnedChase = 50;
constexpr int32_t kStunnedClass = 7;
constexpr float kOffset = 60.0f, kStartOut = 100.0f, kAboveFloor = 5.0f;
constexpr uint32_t kLoopSound = 0x46001d02;

constexpr AttackRecord kWhirlwindTable[] = {
    {0, 4, 340, 10, 8, 1, 1, 4, 15, 0x47001d02, 0x400, 0x10},
    kAttackEnd,
};

WhirlwindWork* work(GameObject* p) { return wpen::work_of<WhirlwindWork>(p, kModule); }
// The whirlwind keeps its per-frame velocity in the object's destination field, so that field
// cannot hold a target point here.
Vec4& velocity(GameObject* p) { return p->destination; }

using wpem1d::difficulty;
using wpem1d::player_state_class;

// Yaw 0 points along +z and a quarter turn, 1024, along +x. The w of 0 marks a direction.
Vec4 heading(int32_t yaw, float length) {
  return Vec4{calc_sin(yaw) * length, 0, calc_cos(yaw) * length, 0};
}
void on_floor(Vec4& p) {
  // Starts at 0, so a lookup that writes no height leaves the point at y = 5.
  float h = 0;
  wp9b_floor_height(p, nullptr, &h);
  p.y = h + kAboveFloor;
}
void sound_at(PartObject* p, uint32_t flags) {
  // The part's address is the sound's key. se_stop in whirlwind_main has to pass the same key to
  // end this loop and not another whirlwind's.
  se_request(kLoopSound, int32_t(emu::to_addr(p)), &p->position, flags, 0, 0, 0);
}

// ---- The effects

constexpr uint32_t kVortexId = 0x00ff021a, kDustId = 0x01ff0002;
enum FxKind : uint8_t { kVortex, kDust };
// Byte offsets into the instance's parameters. The angle takes two bytes and the strength is a
// four-byte float, so a new field must stay clear of 4-5 and 8-11.
enum : uint32_t { kStarted = 0, kPhase = 1, kOwnerGone = 2, kAngle = 4, kStrength = 8 };
constexpr uint8_t kVortexAlpha = 96;
constexpr uint32_t kVortexActive = 0x20;

using wpem1d::live_owner;
float& fx_float(EffectInstance* e, uint32_t at) { return wpem1d::fx_field<float>(e, at); }
uint16_t& fx_u16(EffectInstance* e, uint32_t at) { return wpem1d::fx_field<uint16_t>(e, at); }
uint32_t rnd(uint32_t mask) { return rand_int32() & mask; }
float rnd() { return float(rand_real2()); }

// Strength climbs from 0.5 to 1 in about ten updates and carries the alpha with it: 0.55 gives 52
// of 96. Once the part is gone the alpha drops by 3 an update, so a full funnel needs 31 updates
// to reach 3 and dies on the next.
void vortex_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    e->flags |= kEffectVisible;
    e->colour = 0;
    e->blend = 0;
    e->rotation = uint16_t(rnd(0xfff));
    fx_float(e, kStrength) = 0.5f;
  } else if (e->parameters[kPhase] == 0) {
    float& s = fx_float(e, kStrength);
    s = std::min(s + 0.05f, 1.0f);
    fx11::set_alpha(e, s >= 1.0f ? kVortexAlpha : uint32_t(s * float(kVortexAlpha)));
    // Ends the fade-in. While the phase is 0 the alpha is rewritten from the strength, which would
    // undo the fade-out below.
    if (s >= 1.0f) e->parameters[kPhase] = 1;
  }
  if (part != nullptr) {
    e->position = part->position;
  } else {
    const uint8_t a = fx11::alpha(e);
    if (a <= 3) {
      fx11::kill(e);
      return;
    }
    fx11::set_alpha(e, a - 3u);
  }
  e->rotation = uint16_t((e->rotation + 50) & kAngleMask);
  g_EffectManager.work.frame_word |= kVortexActive;
}

// A type-4 pool entry: the sprite and its velocity. The head keeps the alpha (life), its
// maximum, its step (fade_in_step), the state, the hold, the scale step (family word) and the
// signed rotation step (family byte).
struct DustParticle {
  SpriteParticle s;
  Vec4 velocity;
};
static_assert(sizeof(DustParticle) == 64);

// Walks the active list once. State 0 fades in, 1 holds, and anything higher fades out by 4 a step
// until the particle is freed.
void dust_step(EffectInstance* e, ParticlePool* pool) {
  const bool gone = e->parameters[kOwnerGone] != 0;
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    auto* d = reinterpret_cast<DustParticle*>(particle_entry(pool, i));
    ParticleEntry& h = d->s.head;
    // With the owner gone, particles still rising or holding go straight to the fade-out.
    if (gone && h.life_state < 2) h.life_state = 2;
    if (h.life_state == 0) {
      // The sum is capped before it is narrowed to a byte. With a step of 6 and a maximum of 24
      // the peak comes on the fourth step.
      h.life = uint8_t(std::min<uint32_t>(h.life + h.fade_in_step, h.life_max));
      if (h.life >= h.life_max) h.life_state = 1;
    } else if (h.life_state == 1) {
      if (h.hold > 0) --h.hold;
      if (h.hold == 0) h.life_state = 2;
    } else {
      // Freed at 4 or below, so the subtraction further down cannot wrap the byte.
      if (h.life <= 4) {
        // The free call supplies the next index, because the entry's own link may not survive it.
        // The continue skips the normal advance.
        i = particle_free(pool, &h);
        continue;
      }
      h.life = uint8_t(h.life - 4);
    }
    d->s.colour = (d->s.colour & 0x00ffffff) | uint32_t(h.life) << 24;
    d->s.scale = uint16_t(d->s.scale + h.family_word);
    // The cast to a signed byte restores the direction: a turn of -20 is stored as 236 and read
    // back as -20.
    d->s.rotation = uint16_t((d->s.rotation + int8_t(h.family_byte)) & kAngleMask);
    d->s.position = Vec4{d->s.position.x + d->velocity.x, d->s.position.y + d->velocity.y,
                         d->s.position.z + d->velocity.z, 1};
    i = h.next;
  }
}

void dust_update(EffectInstance* e) {
  GameObject* part = live_owner(e);
  if (e->parameters[kStarted] == 0) {
    e->parameters[kStarted] = 1;
    // A particle lasts at most 17 steps (6 rising, 3 held, 8 falling) and at most 4 are added per
    // update, so about 68 live at once and 100 entries leave room.
    if (particle_pool_create(e, 4, 100) == 0) {
      fx11::kill(e);
      return;
    }
    e->flags |= kEffectVisible;
    e->depth_bias = -30;
    fx_u16(e, kAngle) = uint16_t(rnd(0xfff));
  }
  auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
  // Entries are cast to DustParticle below, so a pool with smaller entries must be refused here.
  if (pool == nullptr || pool->entry_size < sizeof(DustParticle)) {
    fx11::kill(e);
    return;
  }
  // Latched: nothing here clears it, and it guarantees a non-null part in the branch below.
  if (part == nullptr) e->parameters[kOwnerGone] = 1;
  if (e->parameters[kOwnerGone] == 0) {
    e->position = part->position;
    const uint32_t n = 3 + rnd(1);
    for (uint32_t k = 0; k < n; ++k) {
      auto* d = reinterpret_cast<DustParticle*>(particle_alloc(pool));
      if (d == nullptr) break;
      uint16_t& a = fx_u16(e, kAngle);
      const Vec4 dir = heading(a, 1.0f);
      // Advances by 768 to 1279, roughly a quarter turn, so the three or four particles of one
      // update spread around the base.
      a = uint16_t((a + 768 + rnd(511)) & kAngleMask);
      const float out = 50 + 20 * rnd(), speed = 25 + 5 * rnd();
      SpriteParticle& s = d->s;
      s.position =
          Vec4{e->position.x + dir.x * out, e->position.y + 20, e->position.z + dir.z * out, 1};
      d->velocity = Vec4{dir.x * speed, 25 + 5 * rnd(), dir.z * speed, 0};
      s.turned = 1;
      if (!fx11::particle_frame_set(e, &s, 0, s.pad17)) s.frame = nullptr;
      s.colour = 0x23292f;
      s.scale = uint16_t(96 + rnd(63));
      s.rotation = uint16_t(rnd(0xfff));
      s.head.life = 0;
      s.head.fade_in_step = 6;
      s.head.life_max = uint8_t(0x18 + rnd(7));
      s.head.life_state = 0;
      s.head.hold = uint16_t(2 + rnd(1));
      s.head.family_word = uint16_t(24 + rnd(15));
      const int32_t turn = int32_t(16 + rnd(15));
      s.head.family_byte = uint8_t(int8_t(rnd(1) ? turn : -turn));
    }
  }
  dust_step(e, pool);
  // An empty pool alone does not end the effect. It ends once the owner has gone and the last
  // particle has faded.
  if (pool->active_head == kParticleNone && e->parameters[kOwnerGone] != 0) fx11::kill(e);
}

// ---- The funnel's drawing

constexpr uint32_t kRings = 17, kRingPoints = 16, kHalfRows = 8;
constexpr float kFunnelRadius = 120.0f, kRingRise = 30.0f;
constexpr uint32_t kLayerLight[2] = {0x505050, 0x303030};
constexpr uint32_t kStqVertex = 24;

struct Grid {
  effect_draw::Screen s[kRings][kRingPoints];
  bool ok[kRings][kRingPoints];
};

// The texture's v of row n (0-8) of a half in layer k.
float vortex_v(uint32_t k, uint32_t n) {
  // Layer 0 runs from v 1.0 down to 0.5 and layer 1 from 0.5 down to 0, so n = 4 gives 0.75 and
  // 0.25. Both ends are pulled in by about 0.002 to keep sampling inside the layer's own part of
  // the texture.
  if (n == 0) return k == 0 ? 0.99804f : 0.49804f;
  if (n == kHalfRows) return k == 0 ? 0.50195f : 0.00195f;
  return float(2 - k) / 2.0f - float(n) / 16.0f;
}

void project_layer(const EffectInstance* e, uint32_t k, float f, Grid& g) {
  const int32_t r = e->rotation;
  // Layer 0 spins at twice the rotation and layer 1 at half. When the rotation wraps, the halved
  // angle jumps by half a turn, or 8 columns, which does not show because the texture repeats
  // every 8 columns.
  const int32_t d = k == 0 ? 2 * r : r / 2;
  for (uint32_t l = 0; l < kRings; ++l) {
    const float fl = float(l);
    // Each ring's centre sits l units off the axis and a sixteenth of a turn further round, so the
    // funnel's spine makes one full spiral from bottom to top.
    const int32_t twist = int32_t(l) * 256 + r;
    const Vec4 c{e->position.x + fl * calc_sin(twist), e->position.y + kRingRise * fl,
                 e->position.z + fl * calc_cos(twist), 1};
    // Widens from 0.3 f at ring 0 to f at ring 16, where the angle is a quarter turn and the
    // cosine 0. At full strength that is 36 to 120.
    const float radius = (0.3f + 0.7f * (1.0f - calc_cos(64 * int32_t(l)))) * f;
    for (uint32_t n = 0; n < kRingPoints; ++n) {
      const int32_t a = d + 256 * int32_t(n);
      const Vec4 p{c.x + radius * calc_sin(a), c.y, c.z + radius * calc_cos(a), 1};
      g.ok[l][n] = effect_draw::project(g.s[l][n], p, e->depth_bias);
    }
  }
}

// Rings first to last of column j of layer k (in the given half) as one strip; false when the frame
// arena is full.
bool vortex_strip(const EffectInstance* e, const effect_draw::Blend& blend, const Grid& g,
                  uint32_t k, uint32_t j, uint32_t half, uint32_t first, uint32_t last) {
  using namespace effect_draw;
  // Column 15 joins back to column 0 and closes the funnel.
  const uint32_t columns[2] = {j, (j + 1) % kRingPoints};
  const uint32_t vertices = 2 * (last - first + 1);
  const uint32_t bytes = kHeaderBytes + kStqVertex * vertices;
  uint8_t* rec = record_room(bytes);
  if (rec == nullptr) return false;
  record_head_textured(rec, kCodeStqStrip | size_field(2 * vertices), blend, 0, e->texture.addr, 0);
  const uint32_t lit = e->colour | kLayerLight[k];
  // Layer 0 is sorted by its largest z and layer 1 by its smallest. The opposite extremes as seeds
  // let the first vertex replace them.
  int32_t depth = k == 0 ? INT32_MIN : INT32_MAX;
  uint8_t* v = rec + kHeaderBytes;
  for (uint32_t row = first; row <= last; ++row) {
    // The lowest and highest rings lose their alpha, so the open ends fade out without a hard
    // edge.
    const bool end = row == 0 || row == kRings - 1;
    for (uint32_t side = 0; side < 2; ++side) {
      const Screen& s = g.s[row][columns[side]];
      const float u = float(j % 8) / 8.0f + (side ? 1.0f / 8.0f : 0.0f);
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, end ? lit & 0x00ffffff : lit);
      putf(v + 12, s.q);
      // Texture coordinates are multiplied by q for perspective-correct mapping, so u and v must
      // use the q of the same vertex.
      putf(v + 16, u * s.q);
      // Ring 8 belongs to both halves but needs two v values, n = 8 below and n = 0 above. That is
      // why the halves are separate strips.
      putf(v + 20, vortex_v(k, row - half * kHalfRows) * s.q);
      depth = k == 0 ? std::max(depth, s.p.z) : std::min(depth, s.p.z);
      v += kStqVertex;
    }
  }
  record_done((bytes + 15) & ~15u);
  record_insert(rec, depth);
  return true;
}

}  // namespace

void wp9d_fx_vortex_draw(EffectInstance* e) {
  effect_draw::Blend blend;
  if (e == nullptr || !effect_draw::blend_of(e->blend, blend)) return;
  const float* strength = reinterpret_cast<const float*>(&e->parameters[kStrength]);
  Grid g;
  for (uint32_t k = 0; k < 2; ++k) {
    project_layer(e, k, *strength * kFunnelRadius, g);
    for (uint32_t j = 0; j < kRingPoints; ++j) {
      const uint32_t next = (j + 1) % kRingPoints;
      for (uint32_t half = 0; half < 2; ++half) {
        // From the first ring pair that projects whole, on while the next one does.
        const uint32_t top = (half + 1) * kHalfRows;
        // first equal to top means that no drawable row has been found yet.
        uint32_t first = top, last = top;
        for (uint32_t row = half * kHalfRows; row < top; ++row) {
          const bool whole =
              g.ok[row][j] && g.ok[row][next] && g.ok[row + 1][j] && g.ok[row + 1][next];
          if (whole && first == top) first = row;
          if (first != top) {
            // Stops at the first gap. If rows 2 to 5 are whole and row 6 is not, rings 2 to 6 are
            // drawn and later whole rows are dropped.
            if (!whole) break;
            last = row + 1;
          }
        }
        if (first == top) continue;
        // A full arena ends the drawing for this frame. Strips already inserted stay.
        if (!vortex_strip(e, blend, g, k, j, half, first, last)) return;
      }
    }
  }
}

void wp9d_fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  switch (fx11::kind_of(e)) {
    case kVortex:
      vortex_update(e);
      break;
    case kDust:
      dust_update(e);
      break;
    default:
      fx11::kill(e);
      break;
  }
}

namespace {

// ---- The whirlwind

void effects_spawn(PartObject* p) {
  // Either effect may fail to be created, and the whirlwind still runs without it.
  if (EffectInstance* e = effect_create(kVortexId, p->hit_attr)) {
    e->update = effect_routine_id(wp9d_fx_update);
    e->draw = effect_routine_id(wp9d_fx_vortex_draw);
    e->owner2 = p;
    e->position = p->position;
  }
  if (EffectInstance* e = effect_create(kDustId, p->hit_attr)) {
    e->update = effect_routine_id(wp9d_fx_update);
    e->owner2 = p;
    e->position = p->position;
  }
}

void whirlwind_init(PartObject* p) {
  WhirlwindWork* w = work(p);
  GameObject* thrower = part_object_at(w->thrower);
  const uint8_t diff = difficulty();
  p->flags |= 0x4;
  p->fixed_direction = 1;
  Vu0IdentityMatrix(w->frame);
  const int32_t thrower_yaw = thrower != nullptr ? thrower->angles.y : p->angles.y;
  // Lane 0 gives a quarter turn less than the thrower's yaw, lane 1 the yaw itself, lane 2 a
  // quarter turn more. For yaw 0 these are 3072, 0 and 1024.
  const int32_t a = (int32_t(w->lane) * 1024 + thrower_yaw - 1024) & kAngleMask;
  p->angles.y = int16_t(a);
  // Fixed for the whirlwind's life and not turned with the player, so the lanes steer at different
  // points 60 units around the player rather than all at one.
  w->chase_offset = heading(a, kOffset);
  const Vec4 base = wpen::joint_point(thrower != nullptr ? thrower : p, 0);
  const Vec4 out = heading(a, kStartOut);
  p->position = Vec4{base.x + out.x, base.y, base.z + out.z, 1};
  on_floor(p->position);
  w->frame.row[3] = p->position;
  p->prev_position = thrower != nullptr ? thrower->position : p->position;
  const Vec4 low{0, 50, 0, 1}, high{0, 250, 0, 1};
  // The volume hangs on the work area's frame and spans 50 to 250 above the position, so it
  // follows once the frame's translation is updated.
  hit_volume_setup(p, 0, 4, 1, &w->frame, 50, &low, 50, &high, 2, 0);
  p->attack_table = part_table_copy(kWhirlwindTable);
  part_attack_load(p, &p->attack, p->attack_table.get(), 0);
  w->timer0 = kStartFrames;
  // Negative means that no shortened chase is running.
  w->timer1 = -1;
  velocity(p) = heading(p->angles.y, kSpeeds[diff]);
  effects_spawn(p);
  sound_at(p, 0);
  part_go_routine(p, kRoutineMain);
}

// State 0 runs straight out for 15 steps, and state 1 chases. Both share the movement, floor and
// hit code at the end, so the whirlwind can strike while it is still running out.
void whirlwind_main(PartObject* p) {
  WhirlwindWork* w = work(p);
  const uint8_t diff = difficulty();
  if (p->state == 0) {
    // Testing for 0 first keeps the unsigned timer from wrapping.
    if (w->timer0 == 0 || --w->timer0 == 0) {
      w->timer0 = kChaseFrames[diff];
      p->state = 1;
    }
  } else {
    const bool expired = w->timer0 == 0 || --w->timer0 == 0;
    GameObject* player = obj_player();
    bool run_out = false;
    // A stun starts a 50-frame countdown that is not restarted while it runs. The chase ends with
    // whichever timer finishes first, so a stun cannot lengthen it.
    if (w->timer1 > 0) {
      run_out = --w->timer1 == 0;
    } else if (player_state_class(player) == kStunnedClass) {
      w->timer1 = kStunnedChase;
    }
    if (expired || run_out) {
      se_stop(kLoopSound, int32_t(emu::to_addr(p)));
      part_go_routine(p, kRoutineEnd);
      return;
    }
    if (player != nullptr) {
      const Vec4 aim{player->position.x + w->chase_offset.x, player->position.y,
                     player->position.z + w->chase_offset.z, 1};
      // Turns toward the aim point by a limited step, 24 of 4096 or about 2 degrees a frame at the
      // lowest difficulty, so a quick sidestep can get clear of it.
      p->angles.y = int16_t(
          (p->angles.y + calc_turn_toward_point(p->position, aim, p->angles.y, kTurnLimits[diff])) &
          kAngleMask);
    }
    velocity(p) = heading(p->angles.y, kSpeeds[diff]);
  }
  const Vec4& v = velocity(p);
  p->position = Vec4{p->position.x + v.x, p->position.y, p->position.z + v.z, 1};
  on_floor(p->position);
  // Must follow the floor adjustment and precede hit_volume_update, or the volume would trail a
  // frame behind.
  w->frame.row[3] = p->position;
  for (uint32_t i = 0; i < p->hit_volume_count; ++i) p->hit_volumes[i]->active = 1;
  hit_volume_update(p);
  sound_at(p, 4);
}

}  // namespace

void wp9d_run(GameObject* part) { part_kind_step(part, whirlwind_init, whirlwind_main); }

GameObject* wp9d_spawn_set(GameObject* boss) {
  const uint8_t diff = difficulty();
  GameObject* last = nullptr;
  for (uint32_t i = 0; i < kSetCounts[diff]; ++i) {
    PartObject* p = part_spawn(boss, kKind, 0, 0xff, 0, 0);
    // A failed spawn leaves its lane empty and the loop goes on to the others.
    if (p == nullptr) continue;
    WhirlwindWork* w = work(p);
    w->thrower = emu::to_addr(boss);
    w->lane = kLanes[diff][i];
    last = p;
  }
  return last;
}
