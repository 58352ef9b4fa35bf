// The layered controller's track table and the joint-record templates of the model's two-bone
// limbs, one per special joint in index order while templates remain.
#include "class/c_motion_data.h"
#include "class/c_motion_joint_record.h"
#include "class/c_motion_layers_internal.h"

namespace {

// Template flags by joint type; 0 for the types that are no limb.
constexpr uint32_t kLimbFlags[19] = {
    0,     0,     0,     0xc06, 0xd06, 0x002, 0x282, 0,     0,     0x806,
    0x906, 0x086, 0x186, 0x042, 0x2c2, 0x886, 0x986, 0xc86, 0xd86,
};

}  // namespace

void motion_layers_assign(MotionControllerLayers* c, uint32_t a, uint32_t b, uint32_t t2,
                          uint32_t t3) {
  if (c == nullptr) return;
  c->track[0] = uint8_t(a);
  c->track[1] = uint8_t(b);
  c->track[2] = uint8_t(t2);
  c->track[3] = uint8_t(t3);
  if (MotionLayer* layers = c->layers.get())
    for (uint32_t i = 0; i < c->layer_count; ++i) {
      MotionLayer* l = layers + i;
      l->flags = 0;
      if (l->joint_records == 0) continue;
      JointRecord* r = emu::to_ptr<JointRecord>(l->joint_records);
      for (uint32_t k = 0; k < c->record_count; ++k) {
        r[k].pole[3] = 0;
        r[k].target[3] = 1.0f;
      }
    }
  if (c->joint_templates == 0 || c->record_count == 0) return;
  JointRecordTemplate* templates = emu::to_ptr<JointRecordTemplate>(c->joint_templates);
  for (uint32_t k = 0; k < c->record_count; ++k) templates[k].flags = 0;
  Model* m = c->model.get();
  if (m == nullptr || m->joints == 0) return;
  uint32_t next = 0;
  for (uint32_t j = 0; j < m->joint_count && next < c->record_count; ++j) {
    const uint8_t type = motion_joint_type(m, j);
    if (type >= 19 || kLimbFlags[type] == 0) continue;
    // A limb whose joints the model (or a pose) does not hold is refused by the set-up and
    // left without a template, so nothing poses joints that are not there.
    if (motion_joint_record_setup(m, &templates[next], j, kLimbFlags[type])) ++next;
  }
}
