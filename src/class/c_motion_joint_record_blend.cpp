// Blending an overlay track's limb records into its base track's: positions by the overlay's
// weight, the end orientation by the matrix blend, and the limb's length kept within its reach.
#include "base/calc.h"
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record_internal.h"
#include "sdk/vu0_math.h"

using limb::vec;

namespace {

void blend_records(const MotionControllerLayers* c, MotionLayer* base, MotionLayer* overlay) {
  const JointRecordTemplate* t = limb::templates(c);
  JointRecord* b = limb::records(base);
  JointRecord* o = limb::records(overlay);
  if (t == nullptr || b == nullptr || o == nullptr || base == overlay) return;
  const float w = overlay->blend_remaining;
  for (uint32_t k = 0; k < c->record_count; ++k)
    if ((b[k].flags & kJointRecordSampled) && (o[k].flags & kJointRecordSampled) &&
        (t[k].flags & kLimbTemplate))
      motion_joint_record_blend(&t[k], &b[k], &o[k], w);
}

}  // namespace

void motion_joint_record_blend(const JointRecordTemplate* t, JointRecord* base,
                               const JointRecord* overlay, float weight) {
  const Vec4 bh = vec(base->root_position), oh = vec(overlay->root_position);
  const float l0 = calc_vec_length(limb::sub3(base->end_matrix.row[3], bh));
  const float l1 = calc_vec_length(limb::sub3(overlay->end_matrix.row[3], oh));
  float l = l1 * weight + (1.0f - weight) * l0;
  if (l > t->reach) l = t->reach;

  Vec4 h, k;
  Vu0LerpPoint(h, oh, bh, weight);
  Vu0LerpPoint(k, vec(overlay->pole_point), vec(base->pole_point), weight);
  limb::store(base->root_position, h);
  limb::store(base->pole_point, k);

  motion_matrix_blend(&base->end_matrix, overlay->end_matrix, base->end_matrix, weight, t->axis_row,
                      t->second_row);
  // An end on the root has no direction to keep: it stays on the root.
  Vec4 dir{};
  Vu0NormalizeVector(dir, limb::sub3(base->end_matrix.row[3], h));
  base->end_matrix.row[3] = Vec4{h.x + l * dir.x, h.y + l * dir.y, h.z + l * dir.z, 1.0f};
}

void motion_layers_blend(MotionControllerLayers* c) {
  if (c->layer_count < 2) return;
  MotionLayer* base = limb::advancing_layer(c, 0);
  MotionLayer* overlay = limb::advancing_layer(c, 2);
  if (base != nullptr && overlay != nullptr) blend_records(c, base, overlay);

  overlay = limb::advancing_layer(c, 3);
  if (overlay == nullptr) return;
  base = limb::advancing_layer(c, 1);
  if (base == nullptr) base = limb::advancing_layer(c, 0);
  if (base != nullptr) blend_records(c, base, overlay);
}
