// Refill pools (kind 7): a glowing quad on the ground with a pulsing glow, two ripple quads
// (kind 9), rising motes and bubbles, and the orbs it hands a player whose gauges run short.
#include <algorithm>
#include <new>

#include "base/calc.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx11_anim.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/fx11_world.h"
#include "game/flow/heap.h"
#include "sdk/vu0_math.h"

namespace fx11 {

namespace {

// The first step of a pool builds its ground quad and makes the glow and, unless byte 12 forbids
// them, the ripples; these are instances that then run by themselves. Every step, the first
// included, pulses the pool's alpha and serves three countdowns kept in its parameter bytes:
// motes, bubbles and refill orbs. Ripples build their corners on their own first step, from the
// size and angles left in them here. Afterwards they run only the shared colour and alpha work.
constexpr uint32_t kCornerBytes = 4 * sizeof(Vec4);
constexpr int16_t kPoolTilt = 3072, kRippleTilt = 1024;
constexpr uint32_t kPoolColour = 0x4f7f7f7f, kGlowColour = 0x5070603b;
constexpr uint8_t kRefillCode = 129;
constexpr uint16_t kRefillLife = 32;
constexpr int32_t kOrbWorth = 140;
// The area's colour tables follow the eight built-in ones; each holds a loop byte at 1 and 256
// colours from byte 4.
constexpr uint32_t kRippleTable = 1, kTableColours = 4, kTableBytes = kTableColours + 256 * 4;
// The previous frame's orb counts by type, small then large: type 1 at 2 and 3.
constexpr uint32_t kType1Small = 2, kType1Large = 3;

// Pool bytes after the placed ones (0-12).
constexpr uint32_t kPhaseAt = 14, kMoteAt = 16, kBubbleAt = 17, kRefillAt = 18;

// Finds entry t of the area's tables, or null unless all 1028 bytes of it lie inside the
// description data. The sum is done in 64 bits so that a large offset cannot wrap past the size
// test, and the start must be a multiple of 4 because the colours are read as 32-bit words.
const uint8_t* area_table(uint32_t t) {
  const EffectManager& m = g_EffectManager;
  if (!m.description_sub || !m.descriptions || m.description_sub.addr < m.descriptions.addr ||
      m.description_sub.addr % 4 != 0)
    return nullptr;
  const uint64_t at =
      uint64_t(m.description_sub.addr - m.descriptions.addr) + uint64_t(t) * kColourAnimationEntrySize;
  if (at + kTableBytes > m.descriptions_size) return nullptr;
  return m.descriptions.get() + at;
}

// Corners (-w, d), (w, d), (-w, -d), (w, -d) turned by the angles, about `centre`.
bool corners(EffectInstance* e, const Vec4& centre, float w, float d, const AngleVec& a) {
  void* block = heap_alloc(game_heap(), kCornerBytes, 16);
  if (!block) return false;
  e->buffer = emu::to_addr(block);
  Mat4 m;
  calc_rot_matrix_zxy(m, a);
  const Vec4 local[4] = {{-w, d, 0, 0}, {w, d, 0, 0}, {-w, -d, 0, 0}, {w, -d, 0, 0}};
  Vec4* c = static_cast<Vec4*>(block);
  for (int i = 0; i < 4; ++i) {
    Vec4 t;
    Vu0ApplyMatrix(t, m, local[i]);
    c[i] = Vec4{centre.x + t.x, centre.y + t.y, centre.z + t.z, 1.0f};
  }
  return true;
}

void make_glow(const EffectInstance* pool, const Vec4& at, uint16_t s, Rand rnd) {
  EffectInstance* g = create(kSprite, 2, kPlacedCategory);
  if (!g) return;
  g->colour = kGlowColour;
  g->flags = kEffectVisible;
  g->draw_kind = 1;
  // The glow swings between 2s and 2s + s/8: for s 80, between 160 and 170. Below s 8 the swing
  // rounds to zero and the size stays constant.
  g->scale = uint16_t(2 * s);
  g->rotation = uint16_t(rnd.r(0xfff));
  g->depth_bias = int16_t(2 * pool->depth_bias);
  effect_frame_list(g, 5);
  g->position = at;
  SpriteFields& f = *new (g->parameters) SpriteFields{};
  f.alpha = AlphaAnim{80, 1, 48, 0, 0, 0, 16, 0};
  f.scale.on = 1;
  f.scale.base = uint16_t(2 * s);
  f.scale.speed = 48;
  f.scale.amp = uint16_t(s / 8);
}

EffectInstance* make_ripple(uint8_t bank, const Vec4& at, int16_t rot_y, float w, float d) {
  EffectInstance* q = create(kQuad, bank, kPlacedCategory);
  if (!q) return nullptr;
  q->position = at;
  // The angles and half sizes must be in place before quad_step first runs, since it builds the
  // corners from them once.
  q->angle_x = kRippleTilt;
  q->angle_y = rot_y;
  QuadFields& f = *new (q->parameters) QuadFields{};
  f.w = w;
  f.d = d;
  return q;
}

void make_ripples(const EffectInstance* pool) {
  const Vec4 at{pool->position.x, pool->position.y - 1.0f, pool->position.z, pool->position.w};
  // The placed width and depth are full sizes, while corners takes half sizes.
  const float w = float(get<uint16_t>(pool, 8)) / 2, d = float(get<uint16_t>(pool, 10)) / 2;
  if (EffectInstance* q = make_ripple(4, at, pool->angle_y, w, d)) {
    q->colour = 0x7fffffff;
    q->blend = 14;
    q->flags |= kEffectVisible | kEffectFrameStep | kEffectHoldFirst;
    effect_frame_list(q, 0);
  }
  if (EffectInstance* q = make_ripple(2, at, pool->angle_y, w, d)) {
    q->flags |= kEffectVisible;
    q->blend = 1;
    effect_frame_list(q, 20);
    // Without the area's table the ripple keeps a plain colour.
    q->colour = 0x7f7f7f7f;
    if (const uint8_t* t = area_table(kRippleTable)) {
      ColorCycle& c = fields<QuadFields>(q).cycle;
      c.flags = uint8_t(0x44 | (t[1] ? kColorCycleLoop : 0));
      c.step = 4;
      c.countdown = 4;
      c.index = 0;
      c.table = emu::cptr<uint32_t>(emu::to_addr(t + kTableColours));
      // Starts on the table's first colour with alpha 127; the cycle later replaces only the
      // colour bits, so this alpha stays.
      q->colour = (c.table.get()[0] & 0x00ffffffu) | 0x7f000000u;
    }
  }
}

bool set_up(EffectInstance* e) {
  Rand rnd = placed_rand();
  const uint16_t s = get<uint16_t>(e, 0);
  const Vec4 centre = e->position;
  const float fs = float(s);
  // A quarter turn about x lays the upright quad flat. The pool is square and ignores the placed y
  // angle, which is stored below for the ripples.
  if (!corners(e, centre, fs, fs, AngleVec{kPoolTilt, 0, 0})) return false;
  e->angle_y = int16_t(get<uint16_t>(e, 6) & 0xfff);
  e->scale = s;
  e->flags = 0x47;
  e->blend = 4;
  e->colour = kPoolColour;
  // The depth bias must be set before make_glow, which doubles it for the glow, just as angle_y
  // must be set before make_ripples.
  e->depth_bias = get<int16_t>(e, 4);
  e->draw_kind = 6;
  effect_frame_list(e, 0);
  put<uint16_t>(e, kPhaseAt, 0);
  make_glow(e, centre, s, rnd);
  if (!e->parameters[12]) make_ripples(e);
  e->parameters[kMoteAt] = uint8_t(1 + rnd.r(3));
  e->parameters[kBubbleAt] = 0;
  e->parameters[kRefillAt] = 0;
  return true;
}

float spread_of(const EffectInstance* e) { return float(get<uint16_t>(e, 2)); }

void mote(const EffectInstance* e, Rand rnd) {
  const float sp = spread_of(e);
  const float dx = (2 * rnd.frac() - 1) * sp, dz = (2 * rnd.frac() - 1) * sp;
  const Vec4 at{e->position.x + dx, e->position.y + 10, e->position.z + dz, e->position.w};
  ChildSpec s{0, 31, 0x5d6b7f1f, 0, 12, rnd.r(15), 32, 32, 32, 0, 27, 187, 93, 0, 0, 0, 0};
  EffectInstance* c = spawn_child(s, at, rnd);
  if (!c) return;
  const Vec4 u = leaning_up(rnd);
  c->velocity = Vec4{2.2f * u.x, 2.2f * u.y, 2.2f * u.z, 0};
  // The acceleration points against the velocity at 1/110 of its size, so a mote slows along the
  // line it started on.
  c->acceleration = Vec4{-0.02f * u.x, -0.02f * u.y, -0.02f * u.z, 0};
}

void bubble(const EffectInstance* e, Rand rnd) {
  const float sp = spread_of(e);
  const float dx = (1.6f * rnd.frac() - 0.8f) * sp, dz = (1.6f * rnd.frac() - 0.8f) * sp;
  const Vec4 at{e->position.x + dx, e->position.y + 20, e->position.z + dz, e->position.w};
  const uint16_t scale = uint16_t(37 + rnd.r(63));
  // Unlike a mote, a bubble starts with alpha 0 in its colour, its random scale lies between 37
  // and 100, and its scale speed is 5.
  ChildSpec s{2, 25, 0x007a6000, -48, 4, 0, scale, 1, 3, 19, 32, 182, 16, 0, 1, 5, 0};
  EffectInstance* c = spawn_child(s, at, rnd);
  if (!c) return;
  const Vec4 u = leaning_up(rnd);
  const float v = 0.2f * rnd.frac();
  c->velocity = Vec4{u.x * v, u.y * v, u.z * v, 0};
  // Same direction as the velocity, so a bubble starts almost still and gathers speed.
  c->acceleration = Vec4{u.x * 0.03f, u.y * 0.03f, u.z * 0.03f, 0};
}

void refill(EffectInstance* e) {
  uint8_t& timer = e->parameters[kRefillAt];
  Fx11Player p;
  const int32_t n = fx11_player(&p) ? p.gauge_need : 0;
  const EffectFamilyWork& w = g_EffectManager.work;
  // Orbs already lying about count against the need, a large one as two small: with a need of 300,
  // one large orb leaves 20 and another is spawned, while one large and one small cover it.
  const int32_t counted = kOrbWorth * (w.ground_last[kType1Small] + 2 * w.ground_last[kType1Large]);
  // This also returns when there is no player, before p is read further down. Clearing the timer
  // lets the next need be answered at once.
  if (n == 0 || n - counted <= 0) {
    timer = 0;
    return;
  }
  if (timer) {
    --timer;
    return;
  }
  fx06_spawn_hit(e->position, kRefillCode, kRefillLife);
  // The timer is counted down to zero before the next orb, so orbs come every 9th or every 33rd
  // step while the need lasts.
  timer = (p.refill_byte & 1) ? 8 : 32;
}

}  // namespace

void pool_step(EffectInstance* e) {
  Rand rnd = placed_rand();
  if (e->state[0] == 0) {
    if (!set_up(e)) {
      kill(e);
      return;
    }
    e->state[0] = 1;
  }
  const uint16_t phase = get<uint16_t>(e, kPhaseAt);
  // Alpha is computed afresh from the phase, between 79 and 111, and not added up from step to
  // step.
  set_alpha(e, uint32_t(79 + int32_t((calc_sin(phase) + 1.0f) * 0.5f * 32.0f)));
  put<uint16_t>(e, kPhaseAt, uint16_t((phase + 48) & 0xfff));
  uint8_t& mt = e->parameters[kMoteAt];
  if (mt == 0) {
    mote(e, rnd);
    // A count of n lets n steps pass before the next mote, so motes come 2 to 5 steps apart.
    // Bubbles, with a fixed 4, come every fifth step from the first on.
    mt = uint8_t(1 + rnd.r(3));
  } else {
    --mt;
  }
  uint8_t& bt = e->parameters[kBubbleAt];
  if (bt == 0) {
    bubble(e, rnd);
    bt = 4;
  } else {
    --bt;
  }
  refill(e);
}

void quad_step(EffectInstance* e) {
  QuadFields& f = fields<QuadFields>(e);
  if (e->state[0] == 0) {
    e->state[0] = 1;
    const Vec4 centre = e->position;
    if (!corners(e, centre, f.w, f.d, AngleVec{e->angle_x, e->angle_y, e->angle_z})) {
      kill(e);
      return;
    }
    // Set only once the corners exist, so a quad whose allocation failed never gets this flag.
    e->flags |= kEffectCornerQuad;
    e->draw_kind = 6;
  }
  colour_and_alpha_step(e, f.cycle, f.alpha);
}

}  // namespace fx11
