// Rings and domes from the instance's draw buffer: a ring of separate quads (kind 12) or of one
// strip (kind 13) in the instance's turned x-y plane, and a shaded dome about the buffer's axis
// (kind 15), its rings fading out toward the base.
#include <algorithm>
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"
#include "game/flow/heap.h"
#include "sdk/vu0_math.h"

using namespace effect_draw;

namespace {

// Past 2^12 segments a segment is narrower than one angle unit.
constexpr uint8_t kMaxRingExponent = 12;
// The dome's scratch grid.
constexpr uint8_t kMaxDomeRings = 4, kMaxDomePoints = 5;
// These caps limit the buffer's exponents and also size the arrays in Dome, which effect_draw_k15
// keeps on the stack, so raising either by one doubles the grid.
constexpr int32_t kDomeRings = 1 << kMaxDomeRings, kDomePoints = 1 << kMaxDomePoints;
// One texel in from each end of the image.
constexpr int32_t kRingTexelInset = 16;

// Filled once by ring_setup, so the quad ring and the strip ring share one geometry; ring_point
// and end_angle need it complete.
struct Ring {
  Mat4 turn;
  Vec4 centre;
  float inner, outer;
  int32_t segments;
  uint8_t exponent;
  uint16_t u_start, u_end;  // 1/16 texel
  uint16_t v_inner, v_outer;
};

// Returns false when the buffer or the current image is null. Fields of g are then unset, so a
// caller must return before using it.
bool ring_setup(const EffectInstance* e, const EffectImageRecord*& image, Ring& g) {
  const auto* b = emu::to_ptr<const RingBuffer>(e->buffer);
  if (!b) return false;
  image = current_image(e);
  if (!image) return false;
  calc_rot_matrix_zxy(g.turn, AngleVec{e->angle_x, e->angle_y, e->angle_z});
  g.centre = e->position;
  g.inner = b->inner_radius;
  // With the option flag the width is itself the outer radius; without it the width is added to
  // the inner one. An inner radius of 10 and a width of 4 put the outer edge at 4 or at 14.
  g.outer = (e->flags & kEffectDrawOption) ? b->width : b->inner_radius + b->width;
  g.exponent = std::min(b->segment_exponent, kMaxRingExponent);
  g.segments = 1 << g.exponent;
  // An image at u 0 with width 1024 gives 16 and 1008. The v range below has no inset.
  g.u_start = uint16_t(image->u + kRingTexelInset);
  g.u_end = uint16_t(image->u + image->width - kRingTexelInset);
  const uint16_t top = image->v, bottom = uint16_t(image->v + image->height);
  g.v_inner = b->inner_bottom ? bottom : top;
  g.v_outer = b->inner_bottom ? top : bottom;
  return true;
}

// The local offset has w 0 and the centre is added after the turn, so the ring turns about its own
// centre. Angle 0 lies on local +y, since the sine feeds x.
Vec4 ring_point(const Ring& g, int32_t angle, float radius) {
  const Vec4 local{radius * calc_sin(angle), radius * calc_cos(angle), 0, 0};
  Vec4 turned;
  Vu0ApplyMatrix(turned, g.turn, local);
  return {g.centre.x + turned.x, g.centre.y + turned.y, g.centre.z + turned.z, 1.0f};
}

// Multiplying before the shift keeps rounding from adding up around the ring: the last segment, k
// = segments - 1, ends at exactly kAngleUnits.
int32_t end_angle(const Ring& g, int32_t k) { return ((k + 1) * kAngleUnits) >> g.exponent; }

}  // namespace

// Returns 1 with a zeroed buffer attached, or 0 for another kind, which leaves the instance
// untouched, or for a failed allocation, which leaves a null buffer. The draw kind changes only on
// success.
int32_t effect_draw_buffer_create(EffectInstance* e, uint8_t kind) {
  uint32_t bytes;
  switch (kind) {
    case 12:
    case 13:
    case 14:
      bytes = sizeof(RingBuffer);
      break;
    case 15:
      bytes = sizeof(DomeBuffer);
      break;
    default:
      return 0;
  }
  void* block = heap_alloc(game_heap(), bytes, 16);
  e->buffer = emu::to_addr(block);
  if (!block) return 0;
  std::memset(block, 0, bytes);
  e->draw_kind = kind;
  return 1;
}

// Each pass projects the far edge of one segment and reuses the previous far edge as its near one,
// so the edge at angle 0 must be projected before the loop.
void effect_draw_k12(EffectInstance* e) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const EffectImageRecord* image;
  Ring g;
  if (!ring_setup(e, image, g)) return;
  const TexSize t = texture_size(e);
  // Image coordinates are in 1/16 texel, hence the 16: u 512 on a texture 64 wide becomes 0.5.
  const float su = 1.0f / (16.0f * t.width), sv = 1.0f / (16.0f * t.height);
  QuadVertex in0, out0, in1, out1;
  in0.ok = project(in0.s, ring_point(g, 0, g.inner), e->depth_bias);
  out0.ok = project(out0.s, ring_point(g, 0, g.outer), e->depth_bias);
  for (int32_t k = 0; k < g.segments; ++k) {
    const int32_t a = end_angle(g, k);
    in1.ok = project(in1.s, ring_point(g, a, g.inner), e->depth_bias);
    out1.ok = project(out1.s, ring_point(g, a, g.outer), e->depth_bias);
    // A corner that fails to project drops this quad alone; the edge is still carried over below,
    // so later segments can draw.
    if (in0.ok && out0.ok && in1.ok && out1.ok) {
      // Neighbours mirror the image so that they meet on one texel column.
      const bool forwards = (k & 1) == 0;
      const float u0 = float(forwards ? g.u_start : g.u_end) * su;
      const float u1 = float(forwards ? g.u_end : g.u_start) * su;
      // Both edges are written on every pass, because an edge carried over from a skipped quad has
      // no texture coordinates yet.
      in0.u = out0.u = u0;
      in1.u = out1.u = u1;
      in0.v = in1.v = float(g.v_inner) * sv;
      out0.v = out1.v = float(g.v_outer) * sv;
      const QuadVertex* x[4] = {&in0, &in1, &out0, &out1};
      if (!quad_record(e, blend, e->palette, x, 4, deepest(x, 4))) return;
    }
    in0 = in1;
    out0 = out1;
  }
}

// Room is taken for the longest possible strip, the vertices are written first, and the head
// follows once the number of projected pairs is known. record_done then gets the bytes really
// used.
void effect_draw_k13(EffectInstance* e) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const EffectImageRecord* image;
  Ring g;
  if (!ring_setup(e, image, g)) return;
  // The code word counts at most 127 vertices: a longer ring ends where the count is full.
  const int32_t points = std::min(g.segments + 1, int32_t(kMaxRecordWords / 2));
  uint8_t* r = record_room(kHeaderBytes + uint32_t(2 * points) * kStripVertex);
  if (!r) return;
  int32_t written = 0, depth = 0;
  for (int32_t j = 0; j < points; ++j) {
    const int32_t a = j == 0 ? 0 : end_angle(g, j - 1);
    Screen in, out;
    // Strip vertices must follow on without a gap, so a failed point ends the strip here and the
    // pairs before it are kept.
    if (!project(in, ring_point(g, a, g.inner), e->depth_bias) ||
        !project(out, ring_point(g, a, g.outer), e->depth_bias))
      break;
    // Alternating u from pair to pair mirrors the image in neighbouring segments, as the quad ring
    // does.
    const uint16_t u = (j & 1) ? g.u_end : g.u_start;
    const Screen* pair[2] = {&in, &out};
    const uint16_t v[2] = {g.v_inner, g.v_outer};
    for (int k = 0; k < 2; ++k) {
      uint8_t* at = r + kHeaderBytes + uint32_t(2 * j + k) * kStripVertex;
      put_xy(at, pair[k]->p.x, pair[k]->p.y);
      put32(at + 4, uint32_t(pair[k]->p.z));
      put32(at + 8, 0);
      put16(at + 12, u);
      put16(at + 14, v[k]);
      depth = std::max(depth, pair[k]->p.z);
    }
    ++written;
  }
  if (written == 0) return;
  const uint32_t vertices = uint32_t(2 * written);
  record_head_textured(r, kCodeRingStrip + size_field(vertices), blend, e->colour, e->texture.addr,
                       e->palette);
  record_insert(r, depth);
  record_done(kHeaderBytes + vertices * kStripVertex);
}

namespace {

struct Dome {
  Screen point[kDomeRings][kDomePoints];
  bool ok[kDomeRings][kDomePoints];
  uint32_t colour[kDomeRings];
  int32_t rings, points;
};

// Ring 0 gets zero and the value rises toward the apex: alpha 128 with g 2 gives 0, 32, 64 and 96.
// With the ramp, the three colour channels scale instead and alpha stays whole.
uint32_t ring_colour(uint32_t colour, int32_t k, uint8_t g, bool colour_ramp) {
  const uint32_t alpha = colour >> 24;
  if (!colour_ramp) return (colour & 0x00ffffff) | ((uint32_t(k) * alpha) >> g) << 24;
  uint32_t out = alpha << 24;
  for (int c = 0; c < 3; ++c) out |= ((uint32_t(k) * ((colour >> (8 * c)) & 0xff)) >> g) << (8 * c);
  return out;
}

void put_shaded(uint8_t* at, const Screen& s, uint32_t colour) {
  put_xy(at, s.p.x, s.p.y);
  put32(at + 4, uint32_t(s.p.z));
  put32(at + 8, colour);
  put32(at + 12, 0);
}

// The strip between longitudes m and m + 1 from the lowest ring whose four points project, up
// to the first ring that does not.
bool side_record(const Blend& blend, const Dome& d, int32_t m) {
  // The wrap closes the dome: with 32 points, longitude 31 joins longitude 0.
  const int32_t m1 = (m + 1) % d.points;
  int32_t k = 0;
  while (k + 1 < d.rings && !(d.ok[k][m] && d.ok[k][m1] && d.ok[k + 1][m] && d.ok[k + 1][m1])) ++k;
  // Having nothing to draw counts as success; false is kept for a lack of room, which makes the
  // caller stop.
  if (k + 1 >= d.rings) return true;
  int32_t top = k + 1;
  while (top + 1 < d.rings && d.ok[top + 1][m] && d.ok[top + 1][m1]) ++top;
  // Two vertices a ring, both ends included: k 1 and top 3 give 6.
  const uint32_t vertices = uint32_t(2 * (top - k + 1));
  const uint32_t bytes = kStripHead + vertices * kStripVertex;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  record_head(r, kCodeShadedStrip + size_field(vertices), blend, d.colour[k]);
  int32_t depth = 0;
  for (int32_t j = k; j <= top; ++j) {
    uint8_t* at = r + kStripHead + uint32_t(2 * (j - k)) * kStripVertex;
    put_shaded(at, d.point[j][m], d.colour[j]);
    put_shaded(at + kStripVertex, d.point[j][m1], d.colour[j]);
    depth = std::max({depth, d.point[j][m].p.z, d.point[j][m1].p.z});
  }
  record_insert(r, depth);
  record_done(bytes);
  return true;
}

}  // namespace

// Projects the whole grid first, since neighbouring strips and the cap share its points, then
// writes the cap triangles and after them the side strips. Running out of room in the cap leaves
// out the sides too.
void effect_draw_k15(EffectInstance* e) {
  const auto* b = emu::to_ptr<const DomeBuffer>(e->buffer);
  if (!b) return;
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  // The scratch grid holds 16 rings of 32 points.
  const uint8_t g = std::min(b->ring_exponent, kMaxDomeRings);
  const uint8_t s = std::min(b->segment_exponent, kMaxDomePoints);
  Mat4 turn;
  // The dome is built standing on local +y, and this matrix carries that direction to the buffer's
  // axis.
  calc_matrix_vec_to_vec(turn, Vec4{0, 1, 0, 0}, b->axis);
  auto place = [&](const Vec4& local, Screen& out) {
    Vec4 w;
    Vu0ApplyMatrix(w, turn, Vec4{local.x, local.y, local.z, 0});
    const Vec4 p{e->position.x + w.x, e->position.y + w.y, e->position.z + w.z, 1.0f};
    return project(out, p, e->depth_bias);
  };
  Dome d;
  d.rings = 1 << g;
  d.points = 1 << s;
  // Only the low three bits count, so the start runs from 0 to 896 in steps of 128; a stored 9
  // acts as 1.
  const int32_t t0 = (b->start_latitude & 7) * 128;
  // The last ring stays one latitude step short of the quarter turn, so the rings never collapse
  // into the apex, which is placed separately.
  const int32_t lat_step = (kAngleQuarter - t0) >> g, lon_step = kAngleUnits >> s;
  for (int32_t k = 0; k < d.rings; ++k) {
    const int32_t lat = t0 + k * lat_step;
    // Height and radius scale separately, so the dome may be flattened or stretched.
    const float h = calc_sin(lat) * b->height, rr = calc_cos(lat) * b->base_radius;
    d.colour[k] = ring_colour(e->colour, k, g, b->colour_ramp != 0);
    for (int32_t m = 0; m < d.points; ++m) {
      const int32_t lon = b->start_longitude + m * lon_step;
      d.ok[k][m] = place(Vec4{rr * calc_sin(lon), h, rr * calc_cos(lon), 0}, d.point[k][m]);
    }
  }
  Screen apex;
  // If the apex does not project, the cap is left out but the sides are still drawn.
  if (place(Vec4{0, b->height, 0, 0}, apex)) {
    const int32_t top = d.rings - 1;
    for (int32_t m = 0; m < d.points; ++m) {
      const int32_t m1 = (m + 1) % d.points;
      if (d.ok[top][m] && d.ok[top][m1] &&
          !shaded_triangle(blend, d.point[top][m], d.point[top][m1], apex, d.colour[top],
                           e->colour))
        return;
    }
  }
  for (int32_t m = 0; m < d.points; ++m)
    if (!side_record(blend, d, m)) return;
}

namespace effect_draw {

// Vertices a and b share a colour and c has its own, which lets the cap fade from its ring to the
// apex. The record is sorted by the largest z of the three; false means there was no room.
bool shaded_triangle(const Blend& blend, const Screen& a, const Screen& b, const Screen& c,
                     uint32_t ab_colour, uint32_t c_colour) {
  uint8_t* r = record_room(kShadedBytes);
  if (!r) return false;
  record_head(r, kCodeShaded, blend, ab_colour);
  put32(r + 16, ab_colour);
  put32(r + 20, c_colour);
  const Screen* s[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    put_xy(r + 24 + 8 * k, s[k]->p.x, s[k]->p.y);
    put32(r + 28 + 8 * k, uint32_t(s[k]->p.z));
  }
  record_insert(r, std::max({a.p.z, b.p.z, c.p.z}));
  record_done(kShadedBytes);
  return true;
}

// Unlike shaded_triangle, takes its sorting depth from the caller, so several triangles can be
// given the same one.
bool flat_triangle(const Blend& blend, const Screen& a, const Screen& b, const Screen& c,
                   uint32_t colour, int32_t depth) {
  uint8_t* r = record_room(kFlatTriangleBytes);
  if (!r) return false;
  record_head(r, kCodeFlatTriangle, blend, colour);
  const Screen* s[3] = {&a, &b, &c};
  for (int k = 0; k < 3; ++k) {
    put_xy(r + 16 + 8 * k, s[k]->p.x, s[k]->p.y);
    put32(r + 20 + 8 * k, uint32_t(s[k]->p.z));
  }
  record_insert(r, depth);
  record_done(kFlatTriangleBytes);
  return true;
}

}  // namespace effect_draw
