// Flat quads in the world: a square turned about the vertical at the instance (or the four
// corners of its buffer), drawn as one perspective-textured quad (kind 2 and the family form
// with four words) or, near the screen's edge or the camera, split into quadrants and triangles
// that keep to the corners that project (kinds 6 and 7).
#include <algorithm>

#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_draw_records.h"

using namespace effect_draw;

namespace {

// Half the diagonal of a unit of scale, so that scale 1000 puts the corners 88.3875 out.
constexpr float kCornerRadius = 0.0883875f;

using Vertex = QuadVertex;

// Texture coordinates are stored multiplied by 1/w, and the 1/w itself goes into the record too,
// so the division while drawing gives perspective-correct texturing.
void put_vertex_st(uint8_t* at, const QuadVertex& x) {
  putf(at, x.u * x.s.q);
  putf(at + 4, x.v * x.s.q);
}
void put_vertex_xyz(uint8_t* at, const QuadVertex& x) {
  put_xy(at, x.s.p.x, x.s.p.y);
  put32(at + 4, uint32_t(x.s.p.z));
}

// One quad before projection. Corners run in strip order, so 0 and 3 are opposite, as are 1 and 2;
// u and v follow the same order.
struct Quad {
  Vec4 centre;
  Vec4 corner[4];
  float u[4], v[4];
  Blend blend;
  uint16_t palette;
};

Vec4 midpoint(const Vec4& a, const Vec4& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
}

// The corners; false when the quad is culled or has nothing to draw with.
bool quad_corners(const EffectInstance* e, Quad& q) {
  q.centre = e->position;
  if (e->flags & kEffectCornerQuad) {
    // Ready-made corners return before the sphere cull, as the instance's scale says nothing about
    // their extent.
    const Vec4* c = emu::to_ptr<const Vec4>(e->buffer);
    if (!c) return false;
    for (int k = 0; k < 4; ++k) q.corner[k] = c[k];
    return true;
  }
  // Scale 1000 gives a radius of 88.3875, which is a square about 125 on a side. The radius
  // reaches the corners, so it also serves as the culling sphere.
  const float r = float(e->scale) * kCornerRadius;
  if (sphere_culled(q.centre, r)) return false;
  // The mask wraps the summed angles into one turn. At angle 0 the corners lie at +z, +x, -x and
  // -z from the position, and y stays that of the instance.
  const int32_t angle = (e->angle_y + e->rotation) & kAngleMask;
  const float s = calc_sin(angle) * r, c = calc_cos(angle) * r;
  const Vec4& p = e->position;
  q.corner[0] = {p.x + s, p.y, p.z + c, 1.0f};
  q.corner[1] = {p.x + c, p.y, p.z - s, 1.0f};
  q.corner[2] = {p.x - c, p.y, p.z + s, 1.0f};
  q.corner[3] = {p.x - s, p.y, p.z - c, 1.0f};
  return true;
}

// The image's corners in the texture, or the whole texture.
bool quad_texture(const EffectInstance* e, bool whole, Quad& q) {
  if (whole) {
    const float u[4] = {0, 1, 0, 1}, v[4] = {0, 0, 1, 1};
    std::copy(u, u + 4, q.u);
    std::copy(v, v + 4, q.v);
    return true;
  }
  const EffectImageRecord* image = current_image(e);
  if (!image) return false;
  const TexSize t = texture_size(e);
  // Image coordinates are in sixteenths of a texel: a u of 256 in a texture 128 wide gives 256 /
  // 2048 = 0.125.
  const float u0 = float(image->u) / (16.0f * t.width), v0 = float(image->v) / (16.0f * t.height);
  const float u1 = float(int32_t(image->u) + image->width) / (16.0f * t.width);
  const float v1 = float(int32_t(image->v) + image->height) / (16.0f * t.height);
  const float u[4] = {u0, u1, u0, u1}, v[4] = {v0, v0, v1, v1};
  std::copy(u, u + 4, q.u);
  std::copy(v, v + 4, q.v);
  return true;
}

// Distance cull, blend, texture and corners: the set-up all quad kinds share.
bool quad_setup(const EffectInstance* e, bool whole, Quad& q) {
  if (distance_culled(e)) return false;
  if (!blend_of(e->blend, q.blend)) return false;
  q.palette = whole ? 0 : e->palette;
  return quad_texture(e, whole, q) && quad_corners(e, q);
}

// With reject, the point must pass the clip test and fit 16 bits. Without it the projection's
// verdict is ignored and just the 16-bit fit decides ok, because put_xy would cut off higher bits.
Vertex vertex_of(const Vec4& p, float u, float v, int32_t bias, bool reject) {
  Vertex x{{}, u, v, false};
  if (reject) {
    x.ok = project(x.s, p, bias) && fits16(x.s);
  } else {
    project_free(x.s, p, bias);
    x.ok = fits16(x.s);
  }
  return x;
}

}  // namespace

namespace effect_draw {

namespace {

// Shared writer of triangles and quads. Nothing is written until the record is known to fit, and
// the cursor advances last. The 1/w values go in pairs: those of vertices 0 and 1 sit at 32 and
// 36, those of 2 and 3 at 72 and 76, between the texture coordinates and the position of the
// pair's first vertex.
bool quad_with(uint32_t colour, uint32_t texture, const Blend& blend, uint16_t palette,
               const QuadVertex* const* x, int n, int32_t depth, const uint32_t* words) {
  const uint32_t bytes = n == 3 ? kTriangleBytes : words ? kQuadWordsBytes : kQuadBytes;
  uint8_t* r = record_room(bytes);
  if (!r) return false;
  const uint32_t code = n == 3 ? kCodeTriangle : words ? kCodeQuadWords : kCodeQuad;
  record_head_textured(r, code, blend, colour, texture, palette);
  put_vertex_st(r + 24, *x[0]);
  putf(r + 32, x[0]->s.q);
  putf(r + 36, x[1]->s.q);
  put_vertex_xyz(r + 40, *x[0]);
  put_vertex_st(r + 48, *x[1]);
  put_vertex_xyz(r + 56, *x[1]);
  put_vertex_st(r + 64, *x[2]);
  putf(r + 72, x[2]->s.q);
  put_vertex_xyz(r + 80, *x[2]);
  if (n == 4) {
    putf(r + 76, x[3]->s.q);
    put_vertex_st(r + 88, *x[3]);
    put_vertex_xyz(r + 96, *x[3]);
  } else {
    // A triangle has no fourth vertex, but its slot lies inside the record and the arena is not
    // cleared here, so it is set to zero.
    putf(r + 76, 0.0f);
  }
  if (words)
    for (int k = 0; k < 4; ++k) put32(r + 104 + 4 * k, words[k]);
  record_insert(r, depth);
  record_done(bytes);
  return true;
}

}  // namespace

bool quad_record(const EffectInstance* e, const Blend& blend, uint16_t palette,
                 const QuadVertex* const* x, int n, int32_t depth, const uint32_t* words) {
  return quad_with(e->colour, e->texture.addr, blend, palette, x, n, depth, words);
}

bool quad_record_look(uint32_t colour, uint32_t texture, const Blend& blend, uint16_t palette,
                      const QuadVertex* const* x, int n, int32_t depth) {
  return quad_with(colour, texture, blend, palette, x, n, depth, nullptr);
}

int32_t deepest(const QuadVertex* const* x, int n) {
  int32_t d = x[0]->s.p.z;
  for (int k = 1; k < n; ++k) d = std::max(d, x[k]->s.p.z);
  return d;
}

}  // namespace effect_draw

namespace {

void corners_of(const EffectInstance* e, const Quad& q, bool reject, Vertex* c) {
  for (int k = 0; k < 4; ++k) c[k] = vertex_of(q.corner[k], q.u[k], q.v[k], e->depth_bias, reject);
}

// Kinds 6 and 7.
void quad_split(EffectInstance* e, bool whole) {
  Quad q;
  if (!quad_setup(e, whole, q)) return;
  Vertex centre;
  // Corners 0 and 3 are opposite, so their mean is the middle of the image.
  centre.u = (q.u[0] + q.u[3]) * 0.5f;
  centre.v = (q.v[0] + q.v[3]) * 0.5f;
  // The centre belongs to all four quadrants, so when it does not project there is no piece to
  // draw.
  if (!project(centre.s, q.centre, e->depth_bias)) return;
  centre.ok = true;
  Vertex c[4];
  corners_of(e, q, true, c);
  if (c[0].ok && c[1].ok && c[2].ok && c[3].ok) {
    const Vertex* x[4] = {&c[0], &c[1], &c[2], &c[3]};
    // A quad that keeps all its corners needs no split. The whole-texture kind sorts by its
    // centre, the other by its deepest corner.
    quad_record(e, q.blend, q.palette, x, 4, whole ? centre.s.p.z : deepest(x, 4));
    return;
  }
  // Midpoints of the edges 0-1, 0-2, 1-3 and 2-3.
  constexpr int kEdges[4][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
  Vertex m[4];
  for (int k = 0; k < 4; ++k) {
    const int a = kEdges[k][0], b = kEdges[k][1];
    // Midpoints are taken in the world and then projected; halving screen positions would misplace
    // them under perspective.
    m[k] = vertex_of(midpoint(q.corner[a], q.corner[b]), (q.u[a] + q.u[b]) * 0.5f,
                     (q.v[a] + q.v[b]) * 0.5f, e->depth_bias, true);
  }
  // Each quadrant in strip order: its corner, its two midpoints and the centre.
  const Vertex* quadrants[4][4] = {{&c[0], &m[0], &m[1], &centre},
                                   {&m[0], &c[1], &centre, &m[2]},
                                   {&m[1], &centre, &c[2], &m[3]},
                                   {&centre, &m[2], &m[3], &c[3]}};
  for (int k = 0; k < 4; ++k) {
    const Vertex* const* piece = quadrants[k];
    const Vertex* kept[4];
    int n = 0;
    bool ok = true;
    for (int j = 0; j < 4; ++j) {
      // A quadrant's own corner may be missing, which leaves a triangle; a missing midpoint drops
      // the quadrant. If corner 1 fails, quadrant 1 keeps m[0], the centre and m[2], so n is 3.
      if (piece[j] == &c[k]) {
        if (c[k].ok) kept[n++] = piece[j];
        continue;
      }
      ok = ok && piece[j]->ok;
      kept[n++] = piece[j];
    }
    // A false here means the arena is full, so the remaining quadrants are given up; those already
    // written stay in the list.
    if (ok && !quad_record(e, q.blend, q.palette, kept, n, deepest(kept, n))) return;
  }
}

// Kind 2 and its family form.
void quad_whole(EffectInstance* e, const uint32_t* words) {
  Quad q;
  if (!quad_setup(e, false, q)) return;
  Screen centre;
  if (!project(centre, q.centre, e->depth_bias)) return;
  Vertex c[4];
  // The form with words rejects corners that fail the clip test. The plain form lets them pass if
  // they fit 16 bits, relying on the centre's test above.
  corners_of(e, q, words != nullptr, c);
  for (const Vertex& x : c)
    if (!x.ok) return;
  const Vertex* x[4] = {&c[0], &c[1], &c[2], &c[3]};
  // The plain quad sorts by its centre, the form with words by its deepest corner.
  quad_record(e, q.blend, q.palette, x, 4, words ? deepest(x, 4) : centre.p.z, words);
}

}  // namespace

void effect_draw_quad(EffectInstance* e) { quad_whole(e, nullptr); }

void effect_draw_extra_c(EffectInstance* e, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  const uint32_t words[4] = {w0, w1, w2, w3};
  quad_whole(e, words);
}

void effect_draw_quad_split(EffectInstance* e) { quad_split(e, false); }
void effect_draw_quad_split_b(EffectInstance* e) { quad_split(e, true); }
