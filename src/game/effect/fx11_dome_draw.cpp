// The flash's dome: a half sphere of untextured quads around a centre, lit in the flash's colour.
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/fx11_fields.h"

namespace fx11 {

namespace {

using namespace effect_draw;

// Beyond 256 columns or rings the angle steps leave nothing worth drawing, and the ring buffers
// below stay small. Such a dome, or one of no finite size or place, is reported and not drawn.
constexpr uint8_t kMaxLog = 8;
constexpr uint32_t kMaxColumns = 1u << kMaxLog;
constexpr uint32_t kQuadVertices = 4;
constexpr uint32_t kQuadBytes = kStripHead + kStripVertex * kQuadVertices;

struct DomeRing {
  Screen point[kMaxColumns];
  bool ok[kMaxColumns];
};

void project_ring(const EffectInstance* e, const Dome& d, uint32_t ring, uint32_t columns,
                  DomeRing& out) {
  const int32_t latitude = int32_t(ring) * (1024 >> d.up);
  const float across = calc_cos(latitude) * d.radius;
  const float y = d.centre.y + calc_sin(latitude) * d.radius;
  for (uint32_t j = 0; j < columns; ++j) {
    const int32_t a = int32_t(j) * (4096 >> d.around);
    const Vec4 p{d.centre.x + calc_sin(a) * across, y, d.centre.z + calc_cos(a) * across, 1.0f};
    out.ok[j] = project(out.point[j], p, e->depth_bias);
  }
}

// False when the arena is full.
bool quad(const Blend& blend, uint32_t colour, const Screen* const (&corner)[kQuadVertices]) {
  uint8_t* r = record_room(kQuadBytes);
  if (!r) return false;
  record_head(r, kCodeShadedStrip | size_field(kQuadVertices), blend, 0);
  uint8_t* v = r + kStripHead;
  int32_t depth = 0;
  for (const Screen* s : corner) {
    put_xy(v, s->p.x, s->p.y);
    put32(v + 4, uint32_t(s->p.z));
    put32(v + 8, colour);
    depth = std::max(depth, s->p.z);
    v += kStripVertex;
  }
  record_done(kQuadBytes);
  record_insert(r, depth);
  return true;
}

}  // namespace

void dome_draw(const EffectInstance* e, const Dome& d) {
  if (d.around > kMaxLog || d.up > kMaxLog || !std::isfinite(d.radius) ||
      !std::isfinite(d.centre.x) || !std::isfinite(d.centre.y) || !std::isfinite(d.centre.z)) {
    DbgReportOnce("fx11", __LINE__);
    return;
  }
  Blend blend;
  if (!blend_of(e->blend, blend)) return;
  const uint32_t columns = 1u << d.around, rings = 1u << d.up;
  DomeRing buffers[2];
  DomeRing* lower = &buffers[0];
  DomeRing* upper = &buffers[1];
  project_ring(e, d, 0, columns, *lower);
  for (uint32_t i = 1; i < rings; ++i) {
    project_ring(e, d, i, columns, *upper);
    for (uint32_t j = 0; j < columns; ++j) {
      const uint32_t k = (j + 1) % columns;
      if (k == j || !lower->ok[j] || !upper->ok[j] || !lower->ok[k] || !upper->ok[k]) continue;
      const Screen* const corner[kQuadVertices] = {&lower->point[j], &upper->point[j],
                                                   &lower->point[k], &upper->point[k]};
      for (uint32_t layer = 0; layer < d.layers; ++layer)
        if (!quad(blend, e->colour, corner)) return;
    }
    std::swap(lower, upper);
  }
}

}  // namespace fx11
