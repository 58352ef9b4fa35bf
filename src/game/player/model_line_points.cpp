/*
 * Fills four output points with the character's position, then overwrites them with model vertices
 * where these exist. Each early return therefore leaves all four set.
 */
#include "game/player/model_line_points.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace {
constexpr uint32_t kLinePart = 23;
constexpr uint32_t kPoints = 4;
}  // namespace

void pl_model_line_points(GameObject* character, Vec4* out) {
  Vec4 base = character ? character->position : Vec4{0, 0, 0, 1};
  base.w = 1.0f;
  for (uint32_t i = 0; i < kPoints; ++i) out[i] = base;
  Model* m = character ? character->model.get() : nullptr;
  if (!m || m->part_count <= kLinePart) return;
  const Mat4* root = model_world_matrix(m, 0);
  for (uint32_t i = 0; i < kPoints; ++i) {
    const float* v = model_vertex_pointer(m, kLinePart, i);
    // Points already written keep their vertex; this one and those after it keep the position.
    if (!v) return;
    const Vec4 local{v[0], v[1], v[2], 1.0f};
    if (root)
      Vu0ApplyMatrix(out[i], *root, local);
    else
      out[i] = local;
    out[i].w = 1.0f;
  }
}
