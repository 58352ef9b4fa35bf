// Light matrices of the current frame buffer, which the header packet uploads to VU1.
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

// The member pointer selects the matrix, so one lookup serves both. A null model and an address of
// 0 give the same report and null.
Mat4* buffer_matrix(const Model* model, uint32_t ModelBufferPointers::*which) {
  const uint32_t addr = model != nullptr ? model->buffer[current_buffer()].*which : 0;
  if (addr == 0) {
    DbgReportOnce(kModule, kLineBadLight);
    return nullptr;
  }
  return at<Mat4>(addr);
}

}  // namespace

void model_set_light_colour_matrix(Model* model, const Mat4& m) {
  // Only the current buffer's copy changes; the other frame buffer keeps its matrix until a call
  // made while it is current.
  if (Mat4* out = buffer_matrix(model, &ModelBufferPointers::light_colour)) *out = m;
}

void model_set_light_direction_matrix(Model* model, const Mat4& m) {
  if (Mat4* out = buffer_matrix(model, &ModelBufferPointers::light_direction)) *out = m;
}

void model_reset_light_colours(Model* model) {
  Mat4* direction = buffer_matrix(model, &ModelBufferPointers::light_direction);
  Mat4* colour = buffer_matrix(model, &ModelBufferPointers::light_colour);
  // Both addresses are checked before either matrix is written, so a missing one leaves the other
  // as it was.
  if (direction == nullptr || colour == nullptr) return;
  *direction = Mat4{};
  for (Vec4& row : colour->row) row.x = row.y = row.z = 1.0f;
}
