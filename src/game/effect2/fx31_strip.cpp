// The pair strip of the ring's wall and the dome's sides.
#include "game/effect2/fx31_strip.h"

#include <algorithm>
#include <climits>

namespace fx31 {

using namespace effect_draw;

namespace {
constexpr uint32_t kStqVertexBytes = 24;
}

bool pair_strip(const EffectInstance* e, const Blend& blend, const StripRow& lower,
                const StripRow& upper, int32_t first, int32_t segments, int32_t count,
                bool nearest) {
  int32_t pairs = 0;
  for (int32_t k = 0; k <= segments; ++k) {
    const int32_t i = (first + k) % count;
    if (!(lower.points[i].ok && upper.points[i].ok)) break;
    ++pairs;
  }
  // One pair spans no segment. The result is still true, because false is kept for a full arena.
  if (pairs < 2) return true;
  const uint32_t vertices = uint32_t(2 * pairs);
  const uint32_t bytes = kHeaderBytes + kStqVertexBytes * vertices;
  uint8_t* rec = record_room(bytes);
  if (rec == nullptr) return false;
  record_head_textured(rec, kCodeStqStrip | size_field(2 * vertices), blend, lower.colour,
                       e->texture.addr, e->palette);
  int32_t depth = nearest ? INT32_MAX : INT32_MIN;
  uint8_t* v = rec + kHeaderBytes;
  for (int32_t k = 0; k < pairs; ++k) {
    const int32_t i = (first + k) % count;
    // Dividing by the asked-for segments, not by the pairs found, keeps the texture's scale when a
    // strip is cut short: 5 pairs of an 8-segment strip run from 0 to 0.5.
    const float u = float(k) / float(segments);
    // Lower before upper at each point gives the zigzag order a triangle strip needs.
    for (const StripRow* row : {&lower, &upper}) {
      const Screen& s = row->points[i].s;
      put_xy(v, s.p.x, s.p.y);
      put32(v + 4, uint32_t(s.p.z));
      put32(v + 8, row->colour);
      putf(v + 12, s.q);
      // The texture coordinates are multiplied by the q stored beside them, so that they
      // interpolate in perspective.
      putf(v + 16, u * s.q);
      putf(v + 20, row->v * s.q);
      depth = nearest ? std::min(depth, s.p.z) : std::max(depth, s.p.z);
      v += kStqVertexBytes;
    }
  }
  record_done((bytes + 15) & ~15u);
  record_insert(rec, depth);
  return true;
}

}  // namespace fx31
