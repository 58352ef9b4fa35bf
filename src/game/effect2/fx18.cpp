// Family 18's main, its spawners, its kinds (the funnel, the spiral trail, the curved streak and
// its flashes) and the funnel geometry for caught objects.
#include "game/effect2/fx18.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "diag/dbg_output.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/object/game_object.h"

namespace {

using fx2::Rand;

// Draws a widening funnel that throws off rising trails, draws a curved streak with flashes across
// a struck object, and moves caught points round a pull centre. An update reaches its kind's step
// through a table; the funnel also registers a drawing routine that projects its rings and emits
// them as strips. The drawing, the trails and the pull service share one profile: a fifth of the
// reach at the base, the full reach at the top. The same formula is written out in several places,
// so a change of shape must be made in each. The pull service works from its own table and needs
// no live funnel.
constexpr uint8_t kFamily = 18;
enum Kind : uint8_t { kFunnel = 0, kSpiral = 1, kStreak = 2, kFlash = 3, kKinds = 4 };

constexpr uint32_t kSpiralId = 0x01120005, kStreakId = 0x02120002, kFlashId = 0x03120005;
constexpr uint8_t kPlayerBank = 7, kCompanionBank = 8;
constexpr uint32_t kPlayerCategory = 0x210200, kCompanionCategory = 0x20200;
constexpr uint32_t kStreakCategory = 0x240400;
constexpr uint8_t kPlayerClass = 0;
constexpr uint32_t kFunnelSound = 0x20000f04;
// Bits of the manager's per-frame activity word while a funnel lives: the player's bank, others.
constexpr uint32_t kFunnelActivePlayer = 0x2, kFunnelActiveOther = 0x10;

// The funnel: its scale (its reach is scale x the full radius) and its hold.
constexpr uint32_t kScale = 12;
// Tied to kSpiralStart: the base radius is 0.2 x 480 = 96, and the trail's starting growth of 30
// makes it 126.
constexpr float kReach = 480.0f;
constexpr int16_t kFunnelHold = 48, kTrailsUntil = 16;
constexpr uint8_t kFunnelAlpha = 96;

// The spiral trail: the centre of its first circle in the velocity slot, the circle's radius in
// acceleration x and its outward growth in acceleration z; the rates in parameters.
constexpr uint32_t kRise = 24, kTurn = 26;
constexpr uint32_t kSpiralPoints = 9;
constexpr float kSpiralStart = 126.0f;
constexpr uint8_t kSpiralAlpha = 0x70;

// The curved streak's counts.
constexpr uint32_t kFadeIn = 18, kFadeOutStart = 20, kEndCount = 22;
constexpr uint32_t kStreakPoints = 13;
constexpr uint8_t kStreakAlpha = 127;

// The radius of the funnel at the height its elevation angle gives, for the full reach.
float funnel_radius(int32_t elevation) {
  const float h = elevation < 1024 ? 1.0f - calc_cos(elevation) : 1.0f - calc_sin(2048);
  return (h * 0.8f + 0.2f) * kReach;
}

// The elevation of a point above a centre: 0 level with it or below.
int32_t elevation_of(const Vec4& v) {
  const int32_t pitch = int32_t(calc_vec_to_angles(v) & kAngleMask);
  // Angles above 2048 stand for the negative half of the turn, which is where points above the
  // centre fall; 3584 becomes 512.
  return pitch > 2048 ? 4096 - pitch : 0;
}

Fx18PullPoint g_pull[kFx18PullPoints];

// The funnel's drawing: two layers of 17 rings of 32 points, each column cut into its two
// half-heights and drawn, over the longest run of rows that projects whole, as one strip.
constexpr uint32_t kRings = 17, kRingPoints = 32, kHalfRows = 8;
constexpr uint32_t kLayerRgb[2] = {0x384e48, 0x172621};
constexpr uint32_t kStqHead = effect_draw::kHeaderBytes, kStqVertex = 24;

struct Grid {
  effect_draw::Screen s[kRings][kRingPoints];
  bool ok[kRings][kRingPoints];
};

// The texture's v of row n in layer k: layer 0 the lower half of the texture, layer 1 the upper,
// eight rows to a half.
float cell_v(uint32_t n, uint32_t k) {
  if (n == 0) return k == 0 ? 0.99804f : 0.49804f;
  if (n == kHalfRows) return k == 0 ? 0.50195f : 0.00195f;
  // Inside a half the texture moves a sixteenth per row: row 4 gives 0.75 in layer 0 and 0.25 in
  // layer 1.
  return float(2 - k) / 2.0f - float(n & 7) / 16.0f;
}

void project_layer(const EffectInstance* e, uint32_t k, Grid& g) {
  const float reach = fx2::param_float(e, kScale) * kReach;
  const int32_t yaw = e->angle_y;
  // The layers turn at different speeds from one yaw: a step of 50 turns layer 0 by 100 and layer
  // 1 by 25.
  const int32_t a0 = k == 0 ? 2 * yaw : yaw / 2;
  for (uint32_t l = 0; l < kRings; ++l) {
    // The axis itself winds like a corkscrew, one full turn over the 16 steps between rings, while
    // its lean grows to 32 units at the top.
    const int32_t bend = 256 * int32_t(l) + yaw;
    const float lean = 2.0f * float(l);
    const Vec4 c{e->position.x + lean * calc_sin(bend), e->position.y + 28.0f * float(l),
                 e->position.z + lean * calc_cos(bend), 1.0f};
    // 64 units per ring bring the top ring to 1024, a quarter turn, where the cosine is 0 and the
    // radius is the whole reach. This is funnel_radius() scaled by the funnel's growth.
    const float r = ((1.0f - calc_cos(64 * int32_t(l))) * 0.8f + 0.2f) * reach;
    for (uint32_t n = 0; n < kRingPoints; ++n) {
      const int32_t a = a0 + 128 * int32_t(n);
      const Vec4 p{c.x + r * calc_sin(a), c.y, c.z + r * calc_cos(a), 1.0f};
      g.ok[l][n] = effect_draw::project(g.s[l][n], p, e->depth_bias);
    }
  }
}

// False when the frame arena is full.
bool funnel_strip(const EffectInstance* e, const effect_draw::Blend& blend, const Grid& g,
                  uint32_t k, uint32_t j, uint32_t first, uint32_t last) {
  using namespace effect_draw;
  // The last column joins back to column 0, which closes the ring.
  const uint32_t columns[2] = {j, (j + 1) % kRingPoints};
  const uint32_t vertices = 2 * (last - first + 1);
  const uint32_t bytes = kStqHead + kStqVertex * vertices;
  uint8_t* r = record_room(bytes);
  if (r == nullptr) return false;
  record_head_textured(r, kCodeStqStrip | size_field(2 * vertices), blend, 0, e->texture.addr, 0);
  const uint32_t lit = kLayerRgb[k] | uint32_t(fx2::alpha(e)) << 24;
  int32_t depth = k == 0 ? 0 : INT32_MAX;
  uint8_t* v = r + kStqHead;
  for (uint32_t row = first; row <= last; ++row) {
    // The bottom and top rings get zero alpha, so the funnel fades out at its rims instead of
    // ending in a hard line.
    const bool edge = row == 0 || row == kRings - 1;
    for (uint32_t side = 0; side < 2; ++side) {
      const Screen& s = g.s[row][columns[side]];
      // The texture repeats four times round the ring. Adding the eighth after the mask lets
      // column 7 end at 1.0; masking j + 1 would send it back to 0.
      const float u = float(j & 7) / 8.0f + (side ? 1.0f / 8.0f : 0.0f);
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, edge ? kLayerRgb[k] : lit);
      putf(v + 12, s.q);
      // Texture coordinates are multiplied by q and sent with it, as perspective-correct mapping
      // needs.
      putf(v + 16, u * s.q);
      putf(v + 20, cell_v(row, k) * s.q);
      // Layer 0 sorts by its largest depth and layer 1 by its smallest, hence the opposite
      // starting values.
      depth = k == 0 ? std::max(depth, s.p.z) : std::min(depth, s.p.z);
      v += kStqVertex;
    }
  }
  // The size is rounded up to 16 bytes, and the record is inserted only after its vertices are
  // written.
  record_done((bytes + 15) & ~15u);
  record_insert(r, depth);
  return true;
}

void funnel_draw(EffectInstance* e) {
  effect_draw::Blend blend;
  if (!effect_draw::blend_of(e->blend, blend)) return;
  // One grid serves both layers in turn, so a layer's strips must be built before the next
  // projection overwrites it.
  Grid g;
  for (uint32_t k = 0; k < 2; ++k) {
    project_layer(e, k, g);
    for (uint32_t j = 0; j < kRingPoints; ++j) {
      const uint32_t next = (j + 1) % kRingPoints;
      for (uint32_t half = 0; half < 2; ++half) {
        // The longest run of rows whose quads project whole.
        uint32_t best_first = 0, best_rows = 0, run_first = 0, run = 0;
        // Rows here are quads and each needs the ring above it too: the upper half ends at row 15,
        // which reads ring 16, the last.
        for (uint32_t row = half * kHalfRows; row < (half + 1) * kHalfRows; ++row) {
          const bool whole =
              g.ok[row][j] && g.ok[row][next] && g.ok[row + 1][j] && g.ok[row + 1][next];
          if (!whole) {
            run = 0;
            continue;
          }
          if (run++ == 0) run_first = row;
          // Strictly greater, so the lower of two equal runs wins. If only quad 3 of rows 0 to 7
          // fails, rows 4 to 7 are drawn and 0 to 2 are dropped.
          if (run > best_rows) {
            best_rows = run;
            best_first = run_first;
          }
        }
        if (best_rows == 0) continue;
        // A run of n quads needs n + 1 rings, so the last ring is first + n. A full arena ends the
        // drawing for this frame.
        if (!funnel_strip(e, blend, g, k, j, best_first, best_first + best_rows)) return;
      }
    }
  }
}

void spiral_spawn(EffectInstance* funnel) {
  EffectInstance* c = effect_create(kSpiralId, funnel->category);
  if (c == nullptr) return;
  // During the hold the count's parity alternates, so successive trails start on opposite halves
  // of the circle.
  const int32_t z = (fx2::countdown(funnel) & 1) * 2048 + Rand::range(0, 2047);
  c->angle_z = int16_t(z);
  // angle_z is the angle at which the trail joins the funnel; angle_y starts 384 to 511 units
  // before it and catches up.
  c->angle_y = int16_t(z - Rand::range(0, 127) - 384);
  c->angle_x = 0;
  c->position = funnel->position;
  c->prev_position = funnel->position;
}

void funnel(EffectInstance* e) {
  switch (e->state[fx2::kState]) {
    case 0:
      e->flags = kEffectVisible;
      e->draw = effect_routine_id(funnel_draw);
      e->colour = 0;
      e->blend = 1;
      e->angle_y = int16_t(Rand::range(0, 4095));
      fx2::set_countdown(e, kFunnelHold);
      fx2::set_param_float(e, kScale, 0.5f);
      fx2::sound(e, fx2::param_u32(e, fx2::kSound));
      e->state[fx2::kState] = 1;
      break;
    case 1: {
      // Grows from 0.5 by 0.05, so about ten updates reach full size. Alpha follows the scale,
      // starting near 52 of 96.
      const float scale = fx2::param_float(e, kScale) + 0.05f;
      fx2::set_param_float(e, kScale, scale);
      if (scale < 1.0f) {
        fx2::set_alpha(e, int32_t(scale * float(kFunnelAlpha)));
      } else {
        fx2::set_alpha(e, kFunnelAlpha);
        e->state[fx2::kState] = 2;
      }
      break;
    }
    case 2:
      fx2::set_countdown(e, fx2::countdown(e) - 1);
      if (fx2::countdown(e) == 0) e->state[fx2::kState] = 3;
      break;
    default:
      // From 96 the alpha falls by 3 to reach 3, and the next update kills. That return also skips
      // the activity bit below.
      if (fx2::alpha(e) < 4) return fx2::kill(e);
      fx2::set_alpha(e, fx2::alpha(e) - 3);
  }
  e->angle_y = int16_t(e->angle_y + 50);
  // The count stands at 48 while the funnel grows, so trails also leave then; they stop once the
  // hold is down to 16.
  if (fx2::countdown(e) > kTrailsUntil) spiral_spawn(e);
  g_EffectManager.work.frame_word |=
      fx2::bank_of(e) == kPlayerBank ? kFunnelActivePlayer : kFunnelActiveOther;
}

Vec4 on_circle(const Vec4& centre, float radius, int32_t angle) {
  return Vec4{centre.x + radius * calc_sin(angle), centre.y, centre.z + radius * calc_cos(angle),
              1.0f};
}

void spiral_setup(EffectInstance* e) {
  if (!fx2::filled_trail(e, 3, kSpiralPoints)) return fx2::kill(e);
  e->flags = kEffectVisible;
  effect_frame_list(e, 8);
  e->colour = 0x20384e48;
  e->blend = 1;
  e->scale = uint16_t(0x800 + Rand::range(0, 511));
  fx2::trail_alpha(e);
  const Vec4& prev = e->prev_position;
  // p0 is where the trail will meet the funnel's base circle.
  const Vec4 p0 = on_circle(prev, kSpiralStart, e->angle_z);
  const float k = 2.5f + 2.0f * Rand::r();
  // Goes from p0 through the funnel's centre and beyond, to the centre of a circle k times larger.
  // The two circles touch at p0, so the trail passes from one to the other without a kink.
  Vec4 c{p0.x + k * (prev.x - p0.x), p0.y + k * (prev.y - p0.y), p0.z + k * (prev.z - p0.z), 1};
  c.y += 30.0f;
  e->velocity = c;
  e->acceleration = Vec4{kSpiralStart * k, 0, 30.0f, 0};
  fx2::set_param_s16(e, kRise, 0);
  fx2::set_param_s16(e, kTurn, 25);
  Vec4* p = fx2::trail_points(e);
  // Filled from the oldest point to the newest, so p[0] is the leading end. The nine steps of 25
  // leave the trail 159 to 286 units short of angle_z.
  for (int32_t i = kSpiralPoints - 1; i >= 0; --i) {
    p[i] = on_circle(c, e->acceleration.x, e->angle_y);
    e->angle_y = int16_t(e->angle_y + fx2::param_s16(e, kTurn));
  }
  e->position = p[0];
  e->state[fx2::kState] = 1;
}

// Adds the step, caps the result at the top and stores it, so the caller gets the rate already in
// force for this update.
int16_t ramp(EffectInstance* e, uint32_t at, int32_t step, int32_t top) {
  const int32_t v = fx2::param_s16(e, at) + step;
  fx2::set_param_s16(e, at, int16_t(v > top ? top : v));
  return fx2::param_s16(e, at);
}

void spiral(EffectInstance* e) {
  if (e->state[fx2::kState] == 0) {
    spiral_setup(e);
    // A failed setup has no trail buffer, so the push at the end must not be reached.
    if (e->flags & kEffectKillAfter) return;
  } else if (e->state[fx2::kState] == 1) {
    const int32_t a = fx2::alpha(e) + 16;
    fx2::set_alpha(e, a > kSpiralAlpha ? kSpiralAlpha : a);
    e->angle_y = int16_t(e->angle_y + ramp(e, kTurn, 24, 50));
    e->velocity.y += 3.5f;
    // The turn rate goes 49, 50, 50, so this takes four to six updates. Snapping to angle_z puts
    // the point exactly on p0's bearing before the centre changes.
    if (e->angle_y >= e->angle_z) {
      e->angle_y = e->angle_z;
      // Carries the height reached on the first circle over as the base of the climb, so the trail
      // does not drop at the change.
      e->prev_position.y = e->velocity.y;
      fx2::set_param_s16(e, kRise, 0);
      fx2::set_param_s16(e, kTurn, 50);
      e->state[fx2::kState] = 2;
    }
    e->position = on_circle(e->velocity, e->acceleration.x, e->angle_y);
  } else {
    const int16_t turn = ramp(e, kTurn, 8, 100);
    e->angle_x = int16_t(e->angle_x + ramp(e, kRise, 4, 32));
    e->angle_y = int16_t(e->angle_y + turn);
    if (e->angle_x > 768) {
      // From an alpha of 112 there are six steps down to 16, and the seventh update kills.
      if (fx2::alpha(e) <= 16) return fx2::kill(e);
      fx2::set_alpha(e, fx2::alpha(e) - 16);
    }
    e->acceleration.z += 5.0f;
    const float h = e->angle_x < 1024 ? 1.0f - calc_cos(e->angle_x) : 1.0f;
    const float radius = (h * 0.8f + 0.2f) * kReach + e->acceleration.z;
    const Vec4& prev = e->prev_position;
    // 0.4375 x 1024 = 448, the height of the funnel's top ring (16 x 28), so the trail climbs at
    // the wall's own height for each elevation.
    e->position = Vec4{prev.x + radius * calc_sin(e->angle_y), prev.y + 0.4375f * float(e->angle_x),
                       prev.z + radius * calc_cos(e->angle_y), 1.0f};
  }
  fx2::trail_alpha(e);
  trail_push(e, kTrailShift);
}

void flash_setup(EffectInstance* c) {
  c->flags = kEffectVisible;
  effect_frame_list(c, 4);
  c->draw_kind = 1;
  c->colour = 0x40747a7f;
  c->scale = uint16_t(0x140 + Rand::range(0, 63));
  c->rotation = uint16_t(Rand::range(0, 4095));
  c->depth_bias = -20;
  c->parameters[fx2::kAlphaStep] = uint8_t(-8);
  // An eighth of the flash's own random scale, so large and small ones change in proportion: 320
  // steps by 40.
  fx2::set_param_s16(c, fx2::kSizeStep, int16_t(c->scale / 8));
}

void streak_setup(EffectInstance* e, GameObject* o) {
  e->position = fx2::joint_position(o, fx2::centre_joint(o));
  if (!fx2::filled_trail(e, 3, kStreakPoints)) return fx2::kill(e);
  e->flags = kEffectVisible;
  effect_frame_list(e, 11);
  e->colour = 0x00747a7f;
  e->parameters[fx2::kBaseAlpha] = kStreakAlpha;
  e->scale = uint16_t(0x1000 + Rand::range(0, 511));
  fx2::set_param_s16(e, fx2::kSizeStep, int16_t(e->scale / 32));
  e->depth_bias = -20;
  fx2::set_countdown(e, 0);
  fx2::set_param_s16(e, kFadeIn, int16_t(4 + Rand::range(0, 1)));
  fx2::set_param_s16(e, kFadeOutStart, int16_t(8 + Rand::range(0, 1)));
  fx2::set_param_s16(e, kEndCount, int16_t(24 + Rand::range(0, 3)));
  const float x = Rand::centred() * 20.0f, y = Rand::centred() * 80.0f, z = Rand::centred() * 20.0f;
  e->position = Vec4{e->position.x + x, e->position.y + y, e->position.z + z, e->position.w};
  // prev_position holds the attacker's position from the spawner; it gives the direction and is
  // not a past position of the streak.
  const int16_t yaw = calc_turn_toward_point(e->position, e->prev_position, 0, 2048);
  e->angle_y = yaw;
  // One vector runs across the line to the attacker, the other along it, so the curve spans the
  // target sideways and bends by the second.
  const Vec4 a = fx2::turn_y(Vec4{0, 0, 180.0f + 30.0f * Rand::r(), 0}, yaw + 1024);
  const Vec4 b = fx2::turn_y(Vec4{0, 0, 25.0f + 5.0f * Rand::r(), 0}, yaw);
  Vec4* p = fx2::trail_points(e);
  for (uint32_t i = 0; i < kStreakPoints; ++i) {
    // u runs from -0.5 at point 0 through 0 at point 4, which lies on the position itself, to 1 at
    // point 12. The squared term bends both ends the same way.
    const float u = (float(i) - 4.0f) / 8.0f;
    p[i] = Vec4{e->position.x + u * a.x + u * u * b.x, e->position.y + u * a.y + u * u * b.y,
                e->position.z + u * a.z + u * u * b.z, 1.0f};
  }
  for (int n = 0; n < 3; ++n)
    if (EffectInstance* c = fx2::child(e, kFlashId)) flash_setup(c);
  e->state[fx2::kState] = 1;
}

void streak(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (o && fx2::leaving(o)) {
    // Once set up, the streak no longer needs its owner: it lets go and fades on its own. Only the
    // first update requires one.
    e->owner = nullptr;
    o = nullptr;
  }
  const uint8_t base = e->parameters[fx2::kBaseAlpha];
  const int16_t count = int16_t(fx2::countdown(e) + 1);
  switch (e->state[fx2::kState]) {
    case 0:
      if (o == nullptr) return fx2::kill(e);
      streak_setup(e, o);
      if (e->flags & kEffectKillAfter) return;
      break;
    case 1:
      fx2::set_countdown(e, count);
      if (count < fx2::param_s16(e, kFadeIn)) {
        // With a fade-in of 4, counts 1 to 3 give 31, 63 and 95, and the fourth sets the full 127.
        fx2::set_alpha(e, base * count / fx2::param_s16(e, kFadeIn));
        e->scale = uint16_t(e->scale + fx2::param_s16(e, fx2::kSizeStep));
      } else {
        fx2::set_alpha(e, base);
        fx2::set_countdown(e, fx2::param_s16(e, kFadeOutStart));
        e->state[fx2::kState] = 2;
      }
      break;
    default: {
      fx2::set_countdown(e, count);
      const int16_t end = fx2::param_s16(e, kEndCount);
      if (count >= end) return fx2::kill(e);
      // The fade is measured from count 0 though it starts at 8 or 9: with 8 and an end of 24,
      // alpha drops from 127 to 80 at once, then runs down to 6.
      fx2::set_alpha(e, base - count * base / end);
    }
  }
  fx2::trail_alpha(e);
  trail_push(e, 0);
}

void flash(EffectInstance* e) { fx2::owner_fade_sprite(e); }

constexpr EffectRoutine kSteps[kKinds] = {funnel, spiral, streak, flash};

}  // namespace

void fx18_main(EffectInstance* e) {
  const uint8_t kind = fx2::kind_of(e);
  if (kind < kKinds) kSteps[kind](e);
}

EffectInstance* fx18_spawn_weapon(GameObject* part) {
  if (part == nullptr) return nullptr;
  const bool player = static_cast<const PartObject*>(part)->owner_class == kPlayerClass;
  EffectInstance* e =
      effect_create(fx2::effect_id(player ? kPlayerBank : kCompanionBank, kFamily, kFunnel),
                    player ? kPlayerCategory : kCompanionCategory);
  if (e == nullptr) return nullptr;
  fx2::set_param_u32(e, fx2::kSound, kFunnelSound);
  // The position is taken once and no owner is set, so the funnel stays where it was made when the
  // part moves on.
  e->position = part->position;
  return e;
}

EffectInstance* fx18_spawn_on_enemy(GameObject* enemy) {
  EffectInstance* e = effect_create(kStreakId, kStreakCategory);
  if (e == nullptr) return nullptr;
  e->owner = enemy;
  // A null enemy still yields an instance, but streak() kills it on its first update for want of
  // an owner.
  if (enemy) e->prev_position = enemy->last_hit.attacker_position;
  return e;
}

Fx18PullPoint* fx18_pull_points() { return g_pull; }

int32_t fx18_aim(GameObject* object, Fx18Aim& kept, uint32_t index, uint32_t flag, float dy,
                 float factor, Vec4* point) {
  if (index >= kFx18PullPoints || point == nullptr) {
    DbgReportOnce("fx18", __LINE__);
    return kept.turn & kAngleMask;
  }
  const Fx18PullPoint& pull = g_pull[index];
  const Vec4& c = pull.centre;
  if (flag == 0 && object != nullptr) {
    const Vec4 v{object->position.x - c.x, object->position.y - c.y, object->position.z - c.z, 0};
    const uint32_t angles = calc_vec_to_angles(v);
    const int32_t pitch = int32_t(angles & kAngleMask);
    kept.elevation = int16_t(pitch > 2048 ? 4096 - pitch : 0);
    kept.turn = int16_t((angles >> 16) & kAngleMask);
    const float cosine = pitch < 1024 ? calc_cos(pitch) : calc_sin(2048);
    const float offset =
        std::sqrt(v.x * v.x + v.z * v.z) - ((1.0f - cosine) * 0.8f + 0.2f) * kReach;
    // Keeps the distance outside the wall, never a negative one: an object caught inside the
    // funnel is carried on the wall itself.
    kept.radius_offset = offset > 0.0f ? offset : 0.0f;
  }
  // The height changes first because the elevation, and from it the radius, is taken at the new
  // height.
  point->y += dy;
  const int32_t e = elevation_of(Vec4{point->x - c.x, point->y - c.y, point->z - c.z, 0});
  // The product is cut toward zero: a rate of 25 with a factor of 0.5 turns by 12. A negative rate
  // turns the other way.
  kept.turn = int16_t(kept.turn + int32_t(float(pull.rate) * factor));
  kept.elevation = int16_t(e);
  const float radius = funnel_radius(e) + kept.radius_offset;
  point->x = c.x + radius * calc_sin(kept.turn);
  point->z = c.z + radius * calc_cos(kept.turn);
  return kept.turn & kAngleMask;
}
