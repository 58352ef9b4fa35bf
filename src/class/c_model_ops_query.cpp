// Vertex queries over a part's strips: the nearest vertex of the chunk's bind-space positions,
// and where a vertex lies in the current frame buffer.
#include "base/calc.h"
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {
constexpr float kFarther = 4294967296.0f;  // 2^32: any real distance is smaller
constexpr int32_t kNoVertex = -1;
}  // namespace

int32_t model_find_nearest_vertex(const Model* model, uint32_t i, const Vec4& point) {
  if (model == nullptr || i >= model->part_count) return kNoVertex;
  const ModelPart* part = model_part(model, i);
  float best = kFarther;
  int32_t found = kNoVertex;
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    const StripDescriptor* d = chunk_strip(part, s);
    const float* xyz = at<const float>(d->positions);
    for (uint32_t n = 0; n < d->vertex_count; ++n, xyz += 3) {
      const float distance = calc_vec_distance(point, Vec4{xyz[0], xyz[1], xyz[2], 0.0f});
      // Strictly smaller: the first of equal candidates stays.
      if (distance < best) {
        best = distance;
        found = int32_t(s << 16 | n);
      }
    }
  }
  return found;
}

float* model_vertex_pointer(const Model* model, uint32_t i, uint32_t packed) {
  const ModelPart* part = part_or_report(model, i);
  if (part == nullptr) return nullptr;
  const uint32_t s = packed >> 16, n = packed & 0xFFFF;
  if (s >= part->strip_count) {
    DbgReportOnce(kModule, kLineBadVertex);
    return nullptr;
  }
  const StripDescriptor* d = model_strip(part, s, current_buffer());
  if (n >= d->vertex_count) {
    DbgReportOnce(kModule, kLineBadVertex);
    return nullptr;
  }
  return at<float>(d->positions + n * 12);
}
