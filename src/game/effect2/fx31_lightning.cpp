// The lightning field: bolts struck from a point onto a ring sector or a parallelogram at
// intervals that grow, sparks where they land, glowing ends on each bolt, the field's area shown
// as an outlined quad, and the sparks thrown from an actor's joints.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/joint_position.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx31.h"
#include "game/effect2/fx31_draw.h"
#include "game/effect2/fx31_internal.h"
#include "game/effect2/fx31_lightning.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {

using fx2::kState, fx2::kStep, fx2::kWork;
using fx31::LightningArea;
using fx31::Rand;

// Runs a lightning field from set-up to its end and shows its area. The field step reads the area
// record, strikes whenever its interval counter is at 0, and passes from a phase with bolts and
// sparks to one with sparks alone. fx31_spawn_bolt leaves a bolt's two ends in position and
// prev_position and their facings in velocity and acceleration; the bolt's first step must hand
// these to its end glows before it reuses velocity for the bow. The area display and the joint
// sparks run on their own and share only helpers.
constexpr uint16_t kAngleBits = 0xfff;

// ---- Field (kind 4) ----

constexpr uint32_t kArea = 0, kStartDistance = 4, kInterval = 8, kBoltPhase = 10, kSparkPhase = 12,
                   kSmall = 14;
constexpr uint8_t kBoltBank = 48, kSparkBank = 5, kGlowBank = 2;
// Growth is tested before it is added, so it can pass its end: a bolt field at 39 steps to 43 and
// stays there, and the spark phase can reach 87.
constexpr uint8_t kBoltGrowth = 4, kBoltGrowthEnd = 40, kSparkGrowth = 8, kSparkGrowthEnd = 80;
constexpr int32_t kTiltRange = 960;
constexpr float kTiltJitter = 0.04f;

// ---- Bolt (kind 5) and its ends (kind 6) ----

constexpr uint32_t kFadeWait = 10, kFromEnd = 14, kSegments = 15, kInverse = 16, kLength = 20;
constexpr uint8_t kBoltTrailKind = 16, kBoltTailAlpha = 0x7f, kBoltStartMode = 1;
constexpr uint32_t kWhite = 0x7f7f7f7f;
constexpr uint32_t kBoltList = 7, kEndList = 9;
constexpr int16_t kBoltBias = -10, kEndBiasStep = -20;
constexpr int32_t kFadeStep = 32;
constexpr float kBowBase = 0.05f, kBowSpan = 0.15f, kBowJitter = 0.1f, kJitter = 0.04f;
constexpr float kEndCorner = 0.0883875f;

// ---- Spark children (kind 9) ----

constexpr uint32_t kSparkLife = 10, kSparkVariant = 14, kSparkSizeBase = 24, kSparkSizeMask = 26,
                   kSparkJoint = 28;

// ---- Area display (kind 7) ----

constexpr uint32_t kFirstCorner = 0x7f001f7f, kOutline = 0x7f007f7f;
constexpr uint32_t kMarkedQuad = 0x7f400000, kPlainQuad = 0x7f00803f, kSectorQuad = 0x7f003f3f;

// ---- Joint sparks (kind 12) ----

constexpr uint32_t kJointLife = 10, kJointCount = 28, kJointIndex = 3;
constexpr uint8_t kJointStepEnd = 8;

Vec4 plus(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }
Vec4 times(const Vec4& v, float s) { return Vec4{v.x * s, v.y * s, v.z * s, 0.0f}; }
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// One down of a 16-bit counter kept in the parameters; true when it stepped to 0.
bool count_down(EffectInstance* e, uint32_t at) {
  // A counter that is already 0 steps to -1 and reports false, so a start of 0 is no immediate
  // end. A start of 3 reports true on the third call.
  const int16_t v = int16_t(fx2::param_s16(e, at) - 1);
  fx2::set_param_s16(e, at, v);
  return v == 0;
}

// The wait before fading, then 32 off the alpha a frame; false once the instance should end.
bool fade(EffectInstance* e) {
  // A wait of n gives n calls at full alpha. With an alpha of 127 and a wait of 2, five calls
  // return true (the last three leave 95, 63 and 31) and the sixth ends the instance.
  if (fx2::param_s16(e, kFadeWait) > 0) {
    fx2::set_param_s16(e, kFadeWait, int16_t(fx2::param_s16(e, kFadeWait) - 1));
    return true;
  }
  if (fx2::alpha(e) <= kFadeStep) return false;
  fx2::set_alpha(e, fx2::alpha(e) - kFadeStep);
  return true;
}

// The interval to the next strike: base + (mask & R) + (R & 3) + growth, R from the second of
// two steps shifted right by `shift`.
int16_t next_interval(const LightningArea& a, uint8_t growth, int shift) {
  Rand::next();
  const uint32_t r = Rand::next() >> shift;
  return int16_t(a.interval_base + (a.interval_mask & r) + (r & 3) + growth);
}

// The order of the edges decides the side: edge1 along +x and edge2 along +z give +y, and swapping
// them would lift the landing sparks to the other face. A zero product is returned as it is,
// without a division.
Vec4 end_normal(const LightningArea& a) {
  // edge 1 x (-edge 2)
  const Vec4& p = a.edge1;
  const Vec4 q{-a.edge2.x, -a.edge2.y, -a.edge2.z, 0.0f};
  Vec4 n{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x, 0.0f};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (length > 0.0f) n = times(n, 1.0f / length);
  return n;
}

float start_distance(const EffectInstance* e) { return fx2::param_float(e, kStartDistance); }

// A kind-9 spark of the field's category at a point.
EffectInstance* spark(EffectInstance* field, uint8_t bank, const Vec4& at, uint8_t variant,
                      int16_t bias, uint16_t life, uint16_t size_base, uint16_t size_mask) {
  EffectInstance* s = fx31::child(field, bank, fx31::kSpark);
  if (s == nullptr) return nullptr;
  s->position = at;
  s->parameters[kSparkVariant] = variant;
  s->depth_bias = bias;
  fx2::set_param_s16(s, kSparkLife, int16_t(life));
  fx2::set_param_s16(s, kSparkSizeBase, int16_t(size_base));
  fx2::set_param_s16(s, kSparkSizeMask, int16_t(size_mask));
  return s;
}

// ---- Bolt ----

bool bolt_set_up(EffectInstance* e) {
  // The count must not change after this: the trail is created for n segments, and bolt_points
  // writes points 0 to n every frame. For n = 6 the packed word is 0x017f0610.
  const uint32_t n = e->parameters[kSegments];
  const uint32_t look =
      kBoltTrailKind | n << 8 | uint32_t(kBoltTailAlpha) << 16 | uint32_t(kBoltStartMode) << 24;
  if (!trail_create(e, look)) return false;
  e->flags |= kEffectVisible;
  effect_frame_list(e, kBoltList);
  e->colour = kWhite;
  e->scale = uint16_t(n * 1024 + Rand::bits(2047));
  e->depth_bias = kBoltBias;
  // Taken before velocity is overwritten below, since the end quads need the facing at each end
  // and not the bow.
  const Vec4 ends[2] = {e->position, e->prev_position};
  const Vec4 normals[2] = {e->velocity, e->acceleration};
  for (int k = 0; k < 2; ++k) {
    EffectInstance* end = fx31::child(e, kBoltBank, fx31::kBoltEnd);
    if (end == nullptr) continue;
    end->position = ends[k];
    end->velocity = normals[k];
    end->scale = uint16_t(e->scale >> 4);
    end->rotation = uint16_t(Rand::bits(kAngleBits));
    end->depth_bias = int16_t(e->depth_bias + kEndBiasStep);
    fx2::set_param_s16(end, kFadeWait, fx2::param_s16(e, kFadeWait));
  }
  const float length = fx2::param_float(e, kLength);
  Vec4 d = plus(e->velocity, e->acceleration);
  d.x += (Rand::r() - 0.5f) * kBowJitter;
  d.y += (Rand::r() - 0.5f) * kBowJitter;
  d.z += (Rand::r() - 0.5f) * kBowJitter;
  const float size = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (size > 0.0f) d = times(d, 1.0f / size);
  // From here on velocity is the bow's offset at mid-bolt, 5 to 20 percent of the length: 50 to
  // 200 for a bolt of 1000.
  e->velocity = times(d, (kBowBase + kBowSpan * Rand::r()) * length);
  // The parameter changes meaning here, from the length to the full width of the jitter, so this
  // must follow the last use of the length. 1000 becomes 40, which is 20 to either side.
  fx2::set_param_float(e, kLength, length * kJitter);
  e->state[kState] = 1;
  return true;
}

// Builds the path anew each frame with fresh random offsets, which makes the bolt flicker. Points
// 0 and n get neither bow nor jitter, so the bolt stays fixed to both its places.
void bolt_points(EffectInstance* e) {
  const uint32_t n = e->parameters[kSegments];
  const bool from_end = e->parameters[kFromEnd] != 0;
  const Vec4 a = from_end ? e->prev_position : e->position;
  const Vec4 b = from_end ? e->position : e->prev_position;
  const float amplitude = fx2::param_float(e, kLength);
  Vec4* p = fx2::trail_points(e);
  p[0] = a;
  p[n] = b;
  for (uint32_t i = 1; i < n; ++i) {
    const float t = float(i) / float(n);
    // rotation is 2048 / n, so the angle covers half a turn over the bolt: with n = 6 it is 341 a
    // point, and point 3 at 1023 is almost the peak.
    const float bow = calc_sin(int32_t(i) * e->rotation);
    Vec4 q{};
    q.x = a.x * (1 - t) + b.x * t + e->velocity.x * bow + (Rand::r() - 0.5f) * amplitude;
    q.y = a.y * (1 - t) + b.y * t + e->velocity.y * bow + (Rand::r() - 0.5f) * amplitude;
    q.z = a.z * (1 - t) + b.z * t + e->velocity.z * bow + (Rand::r() - 0.5f) * amplitude;
    q.w = 1.0f;
    p[i] = q;
  }
}

// ---- Area display ----

struct Corners {
  Vec4 p[4];
  uint32_t colour;
};

// Corners come in two rows, 0-1 and 2-3, and not around the edge; the outline in
// fx31_area_show_draw depends on that order.
Corners area_corners(const EffectInstance* e, const LightningArea& a) {
  Corners c{};
  if (a.type != 0) {
    c.p[0] = plus(a.origin, Vec4{});
    c.p[1] = plus(a.origin, a.edge1);
    c.p[2] = plus(a.origin, a.edge2);
    c.p[3] = plus(c.p[1], a.edge2);
    // For a parallelogram radius_span sizes nothing and only picks the colour. Its bits are
    // compared, so -0.0 counts as marked.
    uint32_t span_bits = 0;
    std::memcpy(&span_bits, &a.radius_span, 4);
    c.colour = span_bits != 0 ? kMarkedQuad : kPlainQuad;
    return c;
  }
  const int32_t s = a.start_angle * 512;
  const float d0 = start_distance(e), d1 = d0 + a.radius_base + a.radius_span;
  const float d[4] = {d0, d0, d1, d1};
  const int32_t angle[4] = {s, s + 512, s, s + 512};
  for (int k = 0; k < 4; ++k)
    c.p[k] =
        plus(e->position, Vec4{d[k] * calc_sin(angle[k]), 0.0f, d[k] * calc_cos(angle[k]), 0.0f});
  c.colour = kSectorQuad;
  return c;
}

// ---- Joint sparks ----

uint32_t effect_joint_code(const GameObject* o, uint32_t i) {
  // Two lookups: the byte list turns i into a place in the code list. The caller keeps i below
  // pickable_joints, which is 0 when either list is absent.
  const auto* codes = reinterpret_cast<const uint32_t*>(o->effect_data[0].get());
  const auto* order =
      emu::to_ptr<uint8_t>(*reinterpret_cast<const uint32_t*>(o->effect_data[1].get()));
  return codes[order[i]];
}

// The joints kind 12 may pick: joint list 0 as far as the effect-joint list also reaches.
uint32_t pickable_joints(const GameObject* o) {
  if (!o->effect_data[0] || !o->effect_data[1]) return 0;
  return std::min<uint32_t>(model_joint_list_length(o, 0), o->effect_params[0]);
}

}  // namespace

namespace fx31 {

const LightningArea* lightning_area(const EffectInstance* e) {
  const uint32_t addr = fx2::param_u32(e, kArea);
  // The address must be nonzero, aligned to 16 and have all 64 bytes in range before a pointer is
  // formed. Callers test for null: the field ends, the display skips its draw, the spawners
  // return.
  if (addr == 0 || addr % alignof(LightningArea) != 0 ||
      !emu::mem_range_ok(addr, sizeof(LightningArea))) {
    DbgReportOnce("fx31", __LINE__);
    return nullptr;
  }
  return emu::to_ptr<const LightningArea>(addr);
}

}  // namespace fx31

// One tilt share and one yaw share steer both the start and the landing, so a bolt that tilts more
// tends to land further out on a sector, or nearer to edge1 on a parallelogram.
void fx31_spawn_bolt(EffectInstance* field) {
  const LightningArea* a = fx31::lightning_area(field);
  if (a == nullptr) return;
  EffectInstance* bolt = fx31::child(field, kBoltBank, fx31::kBolt);
  if (bolt == nullptr) return;
  bolt->depth_bias = field->depth_bias;
  // The span is a 16-bit count of angle units: a span of 0 has no share of it, only the jitter.
  const uint16_t span = uint16_t(kTiltRange - a->tilt_span);
  // Both shares come from this one word. With a tilt_span of 360 the span is 600 and b runs from 0
  // to 599; b = 300 puts f near 0.5, as c = 256 does for h.
  const uint32_t w = Rand::next();
  const uint32_t b = span != 0 ? (w >> 11) % span : 0;
  const uint32_t c = (w >> 17) & 0x1ff;
  const float f =
      clamp01((Rand::r() - 0.5f) * kTiltJitter + (span != 0 ? float(b) / float(span) : 0.0f));
  const float h = clamp01((Rand::r() - 0.5f) * kTiltJitter + float(c) / 512.0f);
  const int32_t yaw = field->angle_y + int32_t(c) + int32_t(Rand::bits(127));
  Mat4 m;
  calc_rot_matrix_xy(m, -(a->tilt_span + int32_t(b)), yaw);
  const Vec4 direction = fx2::turned(m, Vec4{0, 0, 1, 0});
  const float start = start_distance(field);
  bolt->position = plus(field->position, times(direction, start));
  bolt->velocity = direction;
  if (a->type == 0) {
    const float r = a->radius_span * f + a->radius_base + start;
    bolt->prev_position =
        plus(field->position, Vec4{calc_sin(yaw) * r, 0.0f, calc_cos(yaw) * r, 0.0f});
    bolt->acceleration = Vec4{0, 1, 0, 0};
  } else {
    // The shares are reversed: h = f = 0 lands on the corner opposite the origin, and 1 and 1 on
    // the origin. The clamps keep the landing within the parallelogram.
    bolt->prev_position =
        plus(plus(a->origin, times(a->edge1, 1.0f - h)), times(a->edge2, 1.0f - f));
    bolt->acceleration = end_normal(*a);
  }
  bolt->parameters[kFromEnd] = uint8_t(Rand::bits(1));
  const float length = calc_vec_distance(bolt->position, bolt->prev_position);
  // A length of 500 gives 15, cut to an even 14. The result is 6 to 18, so the divisions by n
  // below never meet 0.
  const uint8_t n = fx31::bolt_segments(length);
  bolt->parameters[kSegments] = n;
  fx2::set_param_float(bolt, kInverse, 1.0f / float(n));
  fx2::set_param_float(bolt, kLength, length);
  bolt->rotation = uint16_t(2048 / n);
  fx2::set_param_s16(bolt, kFadeWait, int16_t(1 + Rand::bits(7)));
}

// Picks its own random place on the area, so the sparks do not mark where the bolt of the same
// strike landed. The spark phase calls it without a bolt.
void fx31_spawn_bolt_sparks(EffectInstance* field) {
  const LightningArea* a = fx31::lightning_area(field);
  if (a == nullptr) return;
  const bool small = field->parameters[kSmall] != 0;
  const float lift = small ? 20.0f : 30.0f;
  Vec4 at;
  if (a->type == 0) {
    const int32_t angle = field->angle_y + int32_t(Rand::bits(511));
    const float r = Rand::r() * a->radius_span + a->radius_base + start_distance(field);
    at = plus(field->position, Vec4{calc_sin(angle) * r, lift, calc_cos(angle) * r, 0.0f});
  } else {
    // Both shares from one step: the second reads the table at other bits of the same word.
    const uint32_t w = Rand::next();
    const float r1 = frand_value(w, Rand::kShift);
    const float r2 = FastRandTable[((w >> 11) & 63) ^ 0x15];
    at = plus(plus(a->origin, times(a->edge1, r1)), times(a->edge2, r2));
    at = plus(at, times(end_normal(*a), lift));
  }
  const uint16_t life = uint16_t(4 + Rand::bits(7));
  spark(field, kSparkBank, at, 0, -20, life, small ? 32 : 64, 511);
  if (a->type == 0) {
    at.y -= lift;
    spark(field, kGlowBank, at, 2, -200, life, 1152, 127);
  } else {
    spark(field, kGlowBank, at, 1, -120, life, 576, 63);
  }
}

// State 1 strikes bolts and sparks, state 2 sparks alone. The growth stays in the instance, so the
// spark phase goes on from where the bolts left it.
void fx31_lightning_step(EffectInstance* e) {
  const LightningArea* a = fx31::lightning_area(e);
  if (a == nullptr) return fx2::kill(e);
  if (e->state[kState] == 0) {
    e->flags = 0;
    e->angle_y = int16_t((a->start_angle * 512) & kAngleBits);
    e->state[kStep] = uint8_t(Rand::bits(e->parameters[kSmall] ? 15 : 7));
    fx2::set_param_s16(e, kInterval, int16_t(Rand::bits(a->interval_mask)));
    e->state[kState] = 1;
  }
  const bool bolts = e->state[kState] == 1;
  // An interval of 5 strikes again on the sixth step after the last strike: five steps count it
  // down to 0 and the next finds it there.
  if (fx2::param_s16(e, kInterval) == 0) {
    if (bolts) fx31_spawn_bolt(e);
    fx31_spawn_bolt_sparks(e);
    uint8_t& growth = e->state[kStep];
    if (growth < (bolts ? kBoltGrowthEnd : kSparkGrowthEnd))
      growth = uint8_t(growth + (bolts ? kBoltGrowth : kSparkGrowth));
    fx2::set_param_s16(e, kInterval, next_interval(*a, growth, bolts ? 8 : 14));
  } else {
    fx2::set_param_s16(e, kInterval, int16_t(fx2::param_s16(e, kInterval) - 1));
  }
  if (!count_down(e, bolts ? kBoltPhase : kSparkPhase)) return;
  // A spark phase of 0 has to end the field here, because count_down would take it to -1 and miss
  // 0.
  if (!bolts || fx2::param_s16(e, kSparkPhase) == 0) return fx2::kill(e);
  e->state[kState] = 2;
}

void fx31_bolt_step(EffectInstance* e) {
  if (e->state[kState] == 0 && !bolt_set_up(e)) return fx2::kill(e);
  if (!fade(e)) return fx2::kill(e);
  fx2::trail_alpha(e);
  bolt_points(e);
}

void fx31_bolt_end_step(EffectInstance* e) {
  if (e->state[kState] == 0) {
    if (!fx2::corner_buffer(e)) return fx2::kill(e);
    e->flags = kEffectVisible | kEffectCornerQuad;
    effect_frame_list(e, kEndList);
    e->colour = kWhite;
    e->draw_kind = 2;
    const int32_t angle = int32_t(Rand::bits(kAngleBits));
    e->rotation = uint16_t(angle);
    const float size = float(e->scale) * kEndCorner;
    // The corners are laid out once, turned by the random angle, with the normal the bolt passed
    // in velocity; later steps only fade.
    fx2::corner_square(e, size * calc_sin(angle), size * calc_cos(angle), e->velocity);
    e->state[kState] = 1;
  }
  if (!fade(e)) fx2::kill(e);
}

// Only the first step does anything, and it never ends the display. The draw goes through
// fx31_kind_dispatch, which finds fx31_area_show_draw by the kind.
void fx31_area_show_step(EffectInstance* e) {
  if (e->state[kState] != 0) return;
  e->flags |= kEffectVisible;
  e->draw = effect_routine_id(fx31_kind_dispatch);
  e->state[kState] = 1;
}

void fx31_area_show_draw(EffectInstance* e) {
  using namespace effect_draw;
  const LightningArea* a = fx31::lightning_area(e);
  if (a == nullptr) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const Corners c = area_corners(e, *a);
  Screen s[4];
  int32_t depth = INT32_MIN;
  for (int k = 0; k < 4; ++k) {
    if (!project(s[k], c.p[k], e->depth_bias) || !fits16(s[k])) return;
    depth = std::max(depth, s[k].p.z);
  }
  const uint32_t colours[4] = {kFirstCorner, c.colour, c.colour, c.colour};
  if (!fx31::shaded_quad(blend, s, colours, depth)) return;
  // Corners 3 and 2 change places to walk round the edge; 0, 1, 2, 3 would cross the quad.
  const Screen* strip[5] = {&s[0], &s[1], &s[3], &s[2], &s[0]};
  fx31::line_strip(blend, strip, 5, kOutline, depth);
}

void fx31_joint_sparks_step(EffectInstance* e) {
  GameObject* o = fx2::owner_of(e);
  if (e->state[kState] == 0) {
    const uint32_t count = o != nullptr ? pickable_joints(o) : 0;
    // The pick divides by half the count: with fewer than two joints there is nothing to pick.
    if (count < 2) {
      DbgReportOnce("fx31", __LINE__);
      return fx2::kill(e);
    }
    e->flags = 0;
    e->state[kState] = 1;
    e->state[kStep] = e->state[kWork] = e->state[kJointIndex] = 0;
    fx2::set_param_u32(e, kJointCount, count);
  }
  if (fx2::leaving(o)) return fx2::kill(e);
  if (count_down(e, kJointLife)) return fx2::kill(e);
  if (e->state[kWork] > 0) {
    --e->state[kWork];
    return;
  }
  const uint32_t count = fx2::param_u32(e, kJointCount), half = count / 2;
  // The offset added to the last index runs from half to 2 * half - 1, never 0 and always below
  // count, so no joint is picked twice in a row. With 10 joints, a last index of 3 and a remainder
  // of 2 it gives (5 + 2 + 3) % 10 = 0.
  const uint32_t index = (half + (Rand::next() >> 8) % half + e->state[kJointIndex]) % count;
  e->state[kJointIndex] = uint8_t(index);
  if (EffectInstance* s = fx31::child(e, kSparkBank, fx31::kSpark)) {
    s->parameters[kSparkVariant] = 0;
    s->owner = o;
    s->depth_bias = -40;
    fx2::set_param_s16(s, kSparkLife, int16_t(4 + Rand::bits(7)));
    fx2::set_param_s16(s, kSparkSizeBase, 128);
    fx2::set_param_s16(s, kSparkSizeMask, 127);
    const uint32_t code = effect_joint_code(o, index);
    fx2::set_param_u32(s, kSparkJoint, code);
    joint_world_position(o, uint16_t(code), &s->position);
  }
  if (e->state[kStep] < kJointStepEnd) ++e->state[kStep];
  // The gaps widen as the step climbs: 0 to 7 frames after the first spark, 4 to 11 once it has
  // reached 8.
  e->state[kWork] = uint8_t(Rand::bits(7) + e->state[kStep] / 2);
}
