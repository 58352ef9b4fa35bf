// The model's frame: joint matrices, the current frame buffer, the view test and the link of the
// chain into the ordering table.
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "sdk/vu0_math.h"

using namespace model_words;

namespace {

constexpr uint32_t kModelLayer = 7;
constexpr uint8_t kJointTypeAngles = 2;
constexpr uint8_t kJointTypeFree = 8;
constexpr float kFogNumerator = 1048576.0f;
constexpr uint32_t kFogUnit = 16;

const ModelViewHooks* g_view = nullptr;

const Mat4& identity() {
  static const Mat4 m = [] {
    Mat4 i;
    Vu0IdentityMatrix(i);
    return i;
  }();
  return m;
}

}  // namespace

void model_set_view_hooks(const ModelViewHooks* hooks) { g_view = hooks; }

const ModelViewHooks* model_view_hooks() { return g_view; }

void model_transform_point(Vec4& out, const Mat4& m, const Vec4& v) {
  Vu0ApplyMatrix(out, m, Vec4{v.x, v.y, v.z, 1.0f});
}

// A joint's world matrix is its parent's times its own, and its skinning matrix is that times the
// inverse bind. Joints are worked in index order, so a parent joint must have the lower index.
void model_compute_world_matrices(Model* model, const Vec4& position, const AngleVec& angles) {
  if (model->flags & kModelFlagWorldFrozen) return;
  calc_rot_matrix3_xyz(model->root, angles);
  model->root.row[3] = Vec4{position.x, position.y, position.z, 1.0f};
  const uint8_t* types = emu::to_ptr<uint8_t>(model->types);
  Mat4* world = emu::to_ptr<Mat4>(model->world);
  // Taken through the buffer index and not from model->skinning, so this does not depend on
  // model_select_frame_buffer having run.
  Mat4* skin = emu::to_ptr<Mat4>(model->buffer[g_System.buffer_index & 1].skinning);
  if (!types || !world || !skin) return;
  for (uint32_t j = 0; j < model->joint_count; ++j) {
    ModelJoint* joint = model_joint(model, j);
    // Neither matrix of such a joint is written here; whatever drives it has to fill both.
    if (joint->flags & kJointChainDriven) continue;
    Mat4& w = world[j];
    const Mat4* parent = emu::to_ptr<Mat4>(joint->parent_matrix);
    if (types[j] == kJointTypeAngles || types[j] == kJointTypeFree) {
      calc_rot_matrix_xyz(w, AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
      // Only the translation comes from the local matrix; the angles replace its rotation.
      w.row[3] = joint->local.row[3];
      if (parent) Vu0MultiplyMatrix(w, *parent, w);
    } else {
      Vu0MultiplyMatrix(w, parent ? *parent : identity(), joint->local);
    }
    Vu0MultiplyMatrix(skin[j], w, joint->inverse_bind);
  }
}

// Has to run between a change of the buffer index and model_draw, which would otherwise link the
// other frame's chain.
void model_select_frame_buffer(Model* model) {
  const ModelBufferPointers& fb = model->buffer[g_System.buffer_index & 1];
  model->cur_chain_start = fb.chain_start;
  model->cur_end_tag = fb.end_tag;
  model->cur_header_gif = fb.header_gif;
  model->cur_header_ref = fb.header_ref;
  model->cur_light_colour = fb.light_colour;
  model->cur_light_direction = fb.light_direction;
  model->skinning = fb.skinning;
}

void model_draw(Model* model, DmaTag* list) {
  if (g_System.pause == 1 || (model->flags & kModelFlagHidden)) return;
  if (model->cur_chain_start == 0) return;  // no frame buffer selected yet
  // Always-clip wins over the view test. Under the test a sphere wholly outside queues nothing,
  // one that crosses a plane takes level 0 and one wholly inside level 1. With neither flag the
  // level stays as it was.
  if (model->flags & kModelFlagAlwaysClip) {
    model_set_detail_level(model, 0);
  } else if ((model->flags & kModelFlagViewTest) && model->bound_centre != 0) {
    const Vec4& c = *emu::to_ptr<Vec4>(model->bound_centre);
    const Vec4 sphere{c.x, c.y, c.z, model->bound_radius};
    if (Vu0SphereOutsideClipPlanes(sphere)) return;
    model_set_detail_level(model, Vu0SphereNotInsideClipPlanes(sphere) ? 0 : 1);
  }
  model_build_packets(model);
  if (model->flags & kModelFlagDistanceFog) model_distance_fog(model);
  auto* start = emu::to_ptr<DmaTag>(model->cur_chain_start);
  auto* end = emu::to_ptr<DmaTag>(model->cur_end_tag);
  if (list)
    sys_dma_chain_insert(list, start, end);
  else
    ot_link_chain_cur(start, end, kModelLayer);
}

void model_distance_fog(Model* model) {
  const Mat4& view = g_view && g_view->world_to_view ? *g_view->world_to_view() : identity();
  const uint32_t colour = g_view && g_view->fog_colour ? g_view->fog_colour() : 0;
  const float scale = g_view && g_view->fog_scale ? g_view->fog_scale() : 0.0f;
  // Word 4 is the fog colour that header_packet set to its default; without a hook it becomes 0.
  if (model->cur_header_gif != 0) words(model->cur_header_gif)[4] = colour;
  if (model->bound_centre == 0) return;
  Vec4 c;
  Vu0ApplyMatrix(c, view, *emu::to_ptr<Vec4>(model->bound_centre));
  // With c.z = 4096 and a scale of 0.5, d is 256 * 0.5 = 128, and each part's material packet gets
  // 128 * 16 = 2048. A negative result is clamped to 0.
  float d = kFogNumerator / c.z * scale;
  // A centre on the view plane with no fog scale gives no value at all: no fog then.
  if (std::isnan(d)) d = 0.0f;
  const uint32_t e = uint32_t(Vu0ClampToInt(d, 0.0f, 255.0f));
  for (uint32_t i = 0; i < model->part_count; ++i)
    model_part(model, i)->material_packet[kMatColourWord + 3] = e * kFogUnit;
}

// A null slot draws nothing, whereas model_draw with a null list links into the ordering table.
void model_draw_to_chain(Model* model, DmaTag* slot, uint32_t) {
  if (model && slot) model_draw(model, slot);
}

// Links the chain as it was last built, with no view test, packet build or fog. Returns 0 once
// linked, 1 when skipped.
int32_t model_link_chain(Model* model) {
  if ((model->flags & kModelFlagHidden) || g_System.pause == 1 || model->cur_chain_start == 0)
    return 1;
  ot_link_chain_cur(emu::to_ptr<DmaTag>(model->cur_chain_start),
                    emu::to_ptr<DmaTag>(model->cur_end_tag), kModelLayer);
  return 0;
}
