// The layered controller's record set-up. Its operations stand in until the layered controller
// is built: no layer plays, so every track reports no motion.
#include <cstring>

#include "class/c_motion.h"

void motion_layers_init(MotionControllerLayers* c, uint32_t layers, uint32_t records) {
  motion_base_init(c);
  for (Mat4& m : c->track_root) m = Mat4{};
  std::memset(c->spare16, 0, sizeof(c->spare16));
  c->layers = nullptr;
  c->joint_templates = 0;
  c->eval_layer = nullptr;
  c->eval_position = 0;
  c->eval_time = 0;
  c->lift_limit = 100.0f;
  c->layer_count = uint8_t(layers);
  c->record_count = uint8_t(records);
  c->pose_slot = 0;
  c->pivot_joint = 255;
  for (uint8_t& t : c->track) t = 255;
}

void motion_layers_begin_frame(MotionController*) {}
uint32_t motion_layers_keep(MotionController*, uint32_t) { return 16; }
uint32_t motion_layers_start(MotionController*, uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t motion_layers_step(MotionController*, Vec4*) { return 0; }
void motion_layers_blend_step(MotionController*) {}
