// The shock wave's drawing: a disc of rings over the ground whose vertices are drawn where the
// travelling bump raises them and textured with the picture drawn so far where they lie flat.
// Where the bump is, the picture under the wave shows pushed along; elsewhere the disc is clear.
#include <algorithm>
#include <cstdlib>

#include "base/calc.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx20_internal.h"
#include "sdk/vu0_math.h"

namespace fx20 {

namespace {

using namespace effect_draw;

// Ring 0 is the centre; rings 1-16 reach out to the outer radius.
constexpr uint32_t kRings = 17, kRingPoints = 16;
constexpr int32_t kPointAngle = 256;
constexpr int32_t kRingSine = 128, kBumpCosine = 512;
constexpr uint32_t kLit = 0x7f7f7f7f, kClear = 0x007f7f7f;
constexpr uint32_t kTexelVertex = 16;

struct Vertex {
  Screen drawn;  // where the bump raises it
  uint32_t uv;   // the picture's coordinates where it lies flat
  uint32_t colour;
  bool ok;  // both points projected
};

struct Disc {
  Vertex v[kRings][kRingPoints];
};

// The bump's height at ring j: a sine across the disc, within one ring of the bump ring only.
float amplitude(int32_t j, int32_t bump) {
  const int32_t d = std::abs(bump - j);
  if (d > 1) return 0.0f;
  return calc_sin(kRingSine * j) * calc_cos(kBumpCosine * d);
}

Vec4 placed(const EffectInstance* e, const Mat4& m, const Vec4& local) {
  const Vec4 v = fx2::turned(m, local);
  return Vec4{e->position.x + v.x, e->position.y + v.y, e->position.z + v.z, 1.0f};
}

Vec4 in_view(const Vec4& world) {
  Vec4 out;
  Vu0ApplyMatrix(out, g_EffectDrawContext.view, world);
  return out;
}

// The disc's plane turns toward the camera: its two edges' cross product does not point away.
bool faces_camera(const EffectInstance* e, const Mat4& m, float outer) {
  const Vec4 o = in_view(placed(e, m, Vec4{0, 0, 0, 0}));
  const Vec4 a = in_view(placed(e, m, Vec4{0, 0, outer, 0}));
  const Vec4 b = in_view(placed(e, m, Vec4{outer, 0, 0, 0}));
  const float ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
  return ax * by - ay * bx <= 0.0f;
}

void project_disc(const EffectInstance* e, const Mat4& m, Disc& d) {
  const float outer = fx2::param_float(e, kOuter), height = fx2::param_float(e, kHeight);
  const int32_t bump = fx2::param_s16(e, kBumpRing);
  for (uint32_t j = 0; j < kRings; ++j) {
    const float a = amplitude(int32_t(j), bump);
    const float r = float(j) * outer / float(kRings - 1);
    for (uint32_t k = 0; k < kRingPoints; ++k) {
      Vertex& v = d.v[j][k];
      if (j == 0 && k > 0) {
        v = d.v[0][0];
        continue;
      }
      const int32_t angle = kPointAngle * int32_t(k);
      const float x = r * calc_sin(angle), z = r * calc_cos(angle);
      Screen flat;
      v.ok = project(flat, placed(e, m, Vec4{x, 0, z, 0}), e->depth_bias) &&
             project(v.drawn, placed(e, m, Vec4{x, a * height, z, 0}), e->depth_bias);
      v.uv = fx20_screen_xy_clamp(flat.p);
      v.colour = a != 0.0f ? kLit : kClear;
    }
  }
}

// The quad between rings j and j + 1 at points k and k + 1 shows: all four corners projected
// and at least one of them lit.
bool shows(const Disc& d, uint32_t j, uint32_t k) {
  const uint32_t n = (k + 1) % kRingPoints;
  const Vertex* c[4] = {&d.v[j][k], &d.v[j][n], &d.v[j + 1][k], &d.v[j + 1][n]};
  bool lit = false;
  for (const Vertex* v : c) {
    if (!v->ok) return false;
    lit = lit || (v->colour >> 24) != 0;
  }
  return lit;
}

// The frame's stand-in texture record for the frame buffer being drawn; null when the arena is
// full.
uint32_t picture_record() {
  auto* t = static_cast<TextureRecord*>(sys_packet_alloc(sizeof(TextureRecord)));
  if (t == nullptr) return 0;
  *t = TextureRecord{};
  t->tex0 = g_System.frame_buffer_tex[1];
  return emu::to_addr(t);
}

// One strip over points first..last + 1 between rings j and j + 1; false when the arena is full.
bool strip(const Blend& blend, uint32_t picture, const Disc& d, uint32_t j, uint32_t first,
           uint32_t last) {
  const uint32_t vertices = 2 * (last - first + 2);
  const uint32_t bytes = kHeaderBytes + kTexelVertex * vertices;
  uint8_t* r = record_room(bytes);
  if (r == nullptr) return false;
  record_head_textured(r, kCodeTexelStrip | size_field(2 * vertices), blend, 0, picture, 0);
  int32_t depth = 0;
  uint8_t* at = r + kHeaderBytes;
  for (uint32_t k = first; k <= last + 1; ++k)
    for (uint32_t ring = j; ring <= j + 1; ++ring) {
      const Vertex& v = d.v[ring][k % kRingPoints];
      put_xy(at, v.drawn.p.x, v.drawn.p.y);
      put32(at + 4, uint32_t(v.drawn.p.z));
      put32(at + 8, v.colour);
      put32(at + 12, v.uv);
      depth = std::max(depth, v.drawn.p.z);
      at += kTexelVertex;
    }
  record_done((bytes + 15) & ~15u);
  record_insert(r, depth);
  return true;
}

}  // namespace

void wave_draw(EffectInstance* e) {
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  Mat4 m;
  calc_matrix_vec_to_vec(m, Vec4{0, 1, 0, 0}, e->velocity);
  if (!faces_camera(e, m, fx2::param_float(e, kOuter))) return;
  Disc d;
  project_disc(e, m, d);
  uint32_t picture = 0;
  for (uint32_t j = 0; j + 1 < kRings; ++j) {
    // Each run of showing quads around the ring pair is one strip.
    for (uint32_t k = 0; k < kRingPoints;) {
      if (!shows(d, j, k)) {
        ++k;
        continue;
      }
      uint32_t last = k;
      while (last + 1 < kRingPoints && shows(d, j, last + 1)) ++last;
      if (picture == 0 && (picture = picture_record()) == 0) return;
      if (!strip(blend, picture, d, j, k, last)) return;
      k = last + 1;
    }
  }
}

}  // namespace fx20
