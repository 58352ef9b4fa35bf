#pragma once
// The trails' module state, shared by their steps and their drawing.
#include <cstdint>

#include "class/c_model.h"

namespace trail {

struct TrailState {
  int32_t ribbons_enabled = 0;
  int32_t ribbon_reinit = 0;
  int32_t ribbon_value = 0;  // given to ribbon_init_all; selects the ribbon texture's palette
  int32_t strands_enabled = 0;
  int32_t strand_reinit = 0;
  float strand_scale = 1.0f;
};
extern TrailState g_trail;

// Joint 12's world matrix of a model (console address), or null when it has no such joint.
const Mat4* anchor_joint(uint32_t model);
// The class-2 kind-29 object's model (console address, 0 when there is none) and its status.
uint32_t strand_owner(uint32_t* status = nullptr);

}  // namespace trail
