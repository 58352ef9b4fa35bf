// Controller creation and binding, the operation tables, and the services every kind shares.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion_data.h"
#include "class/c_motion_internal.h"
#include "diag/dbg_output.h"
#include "sdk/vu0_math.h"

// Lays out a motion controller and its optional blocks in one caller-supplied buffer, links them
// to the object, and gives other code the helpers that do not depend on the controller's kind. The
// create call stores a class index in the controller, and motion_ops later turns that index into a
// row of the table below. Binding a model comes after creation, since it looks for the posture
// block that creation may have placed. The attachment, ground plane and joint matrix helpers then
// work on that controller and its models.
const MotionOps g_MotionClasses[kMotionClassCount] = {
    {motion_begin_frame, motion_keep, motion_null_start, motion_null_step, motion_null_blend},
    {motion_layers_begin_frame, motion_layers_keep, motion_layers_start, motion_layers_step,
     motion_layers_blend_step},
    {motion_begin_frame, motion_keep, motion_quat_start, motion_quat_step, motion_quat_blend_step},
    {motion_begin_frame, motion_keep, motion_mtx_start, motion_mtx_step, motion_mtx_blend_step},
    {motion_begin_frame, motion_keep, motion_delta_start, motion_delta_step,
     motion_delta_blend_step},
    {motion_begin_frame, motion_keep, motion_sub_start, motion_sub_step, motion_null_blend},
};

// Rows are picked by class_index, not by kind: kind 5, for example, is stored as kMotionClassMtx.
// The table's row order therefore has to follow the kMotionClass constants. An index past the
// table falls back to the base row, whose start, step and blend are the null ones.
const MotionOps& motion_ops(const MotionController* c) {
  const uint32_t i = c->class_index < kMotionClassCount ? c->class_index : kMotionClassBase;
  return g_MotionClasses[i];
}

namespace {

constexpr uint32_t kLayerBytes = sizeof(MotionLayer);
// Stride of one joint record. The size calculation and the layout in motion_controller_create both
// use it, as they do the template stride, so the two stay in step.
constexpr uint32_t kJointRecordBytes = 256;
constexpr uint32_t kJointTemplateBytes = 144;

// Works only when a is a power of two. With v = 13 and a = 4, 16 & ~3 gives 16; a value already
// aligned is unchanged.
constexpr uint32_t align_up(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

template <typename T>
T* place(uint32_t at) {
  T* p = emu::to_ptr<T>(at);
  *p = T{};
  return p;
}

// motion_base_init clears only the MotionController part, so the fields beyond it are set here.
// The secondary controller shares this setup.
void delta_init(MotionControllerDelta* c) {
  motion_base_init(c);
  for (uint32_t& cursor : c->cursor) cursor = 0;
  c->rotation_scale = 1.0f;
  c->translation_scale = 1.0f;
  c->first_frame = 0;
}

}  // namespace

// Bytes for a controller with the given options. Apart from sizeof(MotionLayer) the amounts are
// fixed numbers, so they do not follow a change to a controller or block type. Two layers of 20
// records take 2 * (5120 + sizeof(MotionLayer)) + 2880 + 612.
uint32_t motion_controller_size(uint32_t kind, uint32_t layers, uint32_t records,
                                uint32_t options) {
  uint32_t size = 0;
  switch (kind) {
    case 1:
      size = (records * (kJointRecordBytes) + kLayerBytes) * layers +
             records * kJointTemplateBytes + 612;
      break;
    case 2:
      size = 228;
      break;
    case 3:
      size = 484;
      break;
    case 5:
      size = 212;
      break;
    default:
      break;
  }
  if (options & kMotionOptionSecondary) size += 500;
  if (options & kMotionOptionGroundContact) size += 720;
  if (options & kMotionOptionPosture) size += 44;
  return size;
}

// The clear would wipe class_index too, so it is saved and put back; callers must set it
// beforehand. Anything else stored in the base part earlier is lost.
void motion_base_init(MotionController* c) {
  const uint32_t class_index = c->class_index;
  std::memset(static_cast<void*>(c), 0, sizeof(MotionController));
  c->class_index = class_index;
  c->flags = kMotionSkipBlend;
  c->plane_valid = -1;
  c->scale = 1.0f;
}

// Places the controller first, then the optional blocks, each aligned up from the previous end.
// Returns the bytes used, alignment padding included, or 0 when no controller was made.
uint32_t motion_controller_create(uint32_t buffer, MotionObjectLinks* object, uint32_t kind,
                                  uint32_t layers, uint32_t records, uint32_t options) {
  MotionController* c = nullptr;
  uint32_t end = buffer;
  switch (kind) {
    case 1: {
      const uint32_t at = align_up(buffer, 16);
      auto* k = place<MotionControllerLayers>(at);
      k->class_index = kMotionClassLayers;
      const uint32_t layer_at = at + sizeof(MotionControllerLayers);
      // Order in memory: controller, layers, the joint records of layer 0, layer 1 and so on, then
      // one set of templates shared by the layers. With 10 records per layer, layer 1's records
      // begin 2560 bytes after layer 0's.
      const uint32_t records_at = layer_at + layers * kLayerBytes;
      const uint32_t templates_at = records_at + layers * records * kJointRecordBytes;
      end = templates_at + records * kJointTemplateBytes;
      std::memset(emu::to_ptr<uint8_t>(layer_at), 0, end - layer_at);
      motion_layers_init(k, layers, records);
      k->layers = emu::cptr<MotionLayer>(layer_at);
      k->joint_templates = templates_at;
      for (uint32_t i = 0; i < layers; ++i)
        k->layers.get()[i].joint_records = records_at + i * records * kJointRecordBytes;
      c = k;
      break;
    }
    case 2: {
      const uint32_t at = align_up(buffer, 4);
      auto* k = place<MotionControllerQuat>(at);
      k->class_index = kMotionClassQuat;
      motion_base_init(k);
      end = at + sizeof(MotionControllerQuat);
      c = k;
      break;
    }
    case 3: {
      const uint32_t at = align_up(buffer, 4);
      auto* k = place<MotionControllerDelta>(at);
      k->class_index = kMotionClassDelta;
      delta_init(k);
      end = at + sizeof(MotionControllerDelta);
      c = k;
      break;
    }
    case 5: {
      const uint32_t at = align_up(buffer, 4);
      c = place<MotionController>(at);
      c->class_index = kMotionClassMtx;
      motion_base_init(c);
      end = at + sizeof(MotionController);
      break;
    }
    default:
      break;
  }
  if (c == nullptr) {
    // Kind 0 asks for no controller and passes silently; other unhandled kinds are reported.
    // Either way the object's two main links become null.
    if (kind != 0) DbgReportOnce(kMotionModule, kLineMotionBadKind);
    object->motion = nullptr;
    object->motion_current = nullptr;
    return 0;
  }
  // Set only now because motion_base_init would have zeroed it.
  c->kind = uint8_t(kind);
  object->motion = c;
  object->motion_current = c;
  object->motion_secondary = nullptr;
  if (options & kMotionOptionSecondary) {
    const uint32_t at = align_up(end, 4);
    auto* s = place<MotionControllerSub>(at);
    s->class_index = kMotionClassSub;
    delta_init(s);
    s->kind = 4;
    object->motion_secondary = s;
    end = at + sizeof(MotionControllerSub);
  }
  if (options & kMotionOptionGroundContact) {
    // The ground block needs 64-byte alignment: an end of 1000 moves up to 1024, and the 24
    // skipped bytes count in the result.
    const uint32_t at = align_up(end, 64);
    c->ground = place<GroundContactBlock>(at);
    end = at + sizeof(GroundContactBlock);
  }
  if (options & kMotionOptionPosture) {
    const uint32_t at = align_up(end, 4);
    c->posture = place<PostureBlock>(at);
    end = at + sizeof(PostureBlock);
  }
  return end - buffer;
}

void motion_bind_model(MotionController* c, Model* model, uint32_t mask) {
  c->model = model;
  // Bits 8 and 9 are set whatever mask the caller passes.
  c->event_mask = mask | 0x300;
  if (c->posture) motion_posture_reset(c);
}

void motion_begin_frame(MotionController* c) { c->status &= ~kMotionStatusAdvance; }

// Sets the status bit that motion_begin_frame clears. While hold is set, only the low two bits of
// the state are returned.
uint32_t motion_keep(MotionController* c, uint32_t) {
  c->status |= kMotionStatusAdvance;
  return (c->status & kMotionStatusHold) ? c->state & 3 : c->state;
}

// The null operations fill table slots so that a call through the table needs no null test. They
// leave the controller and the vector untouched.
uint32_t motion_null_start(MotionController*, uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t motion_null_step(MotionController*, Vec4*) { return 1; }
void motion_null_blend(MotionController*) {}

// Packs the bank's slot above the motion number: slot 2 with motion 5 gives 0x205. If a bank sits
// in several slots, the lowest wins; if in none, the low 16 bits are all ones.
uint32_t motion_get_current_motion(const MotionController* c) {
  for (uint32_t i = 0; i < 4; ++i)
    if (c->bank == c->motion_bank[i]) return i << 8 | c->motion;
  return c->bank | 0xffff;
}

void motion_set_joint_masks(MotionController* c, uint32_t a_low, uint32_t a_high, uint32_t b_low,
                            uint32_t b_high) {
  Model* m = c->model.get();
  if (m == nullptr || m->joints == 0) return;
  const uint64_t a = uint64_t(a_high) << 32 | a_low;
  const uint64_t b = uint64_t(b_high) << 32 | b_low;
  for (uint32_t j = 0; j < m->joint_count; ++j) {
    ModelJoint* joint = model_joint(m, j);
    joint->flags &= uint16_t(~(kJointMaskA | kJointMaskB));
    // Shifting a 64-bit value by 64 or more is undefined, hence the test on j. Joints from 64 on
    // end with both flags clear; joint 35 reads bit 3 of the high word.
    if (j < 64 && (a >> j & 1)) joint->flags |= kJointMaskA;
    if (j < 64 && (b >> j & 1)) joint->flags |= kJointMaskB;
  }
}

// Attaches at once and keeps the arguments so that motion_reattach_bone can repeat the call. The
// joint and offset are stored in 8 bits, so they must stay below 256 to be kept intact.
void motion_attach_to_bone(MotionController* c, Model* model, uint32_t offset, uint32_t joint,
                           Model* other, uint8_t bone, float x, float y, float z, int16_t ax,
                           int16_t ay, int16_t az) {
  c->flags |= kMotionBoneAttached;
  model_joint_attach_rotated(model, joint, other, bone, x, y, z, ax, ay, az);
  c->attached = model;
  c->joint_offset = uint8_t(offset);
  c->other = other;
  c->attach_bone = bone;
  c->attach_joint = uint8_t(joint);
  c->attach_offset[0] = x;
  c->attach_offset[1] = y;
  c->attach_offset[2] = z;
  c->attach_angles[0] = ax;
  c->attach_angles[1] = ay;
  c->attach_angles[2] = az;
}

// Repeats the stored attachment and copies the joint's new local matrix to slot. Slot stays
// unwritten when there is no attached model, the joint is out of range or it has no parent matrix.
void motion_reattach_bone(MotionController* c, Mat4* slot) {
  Model* model = c->attached.get();
  if (model == nullptr || model->joints == 0 || c->attach_joint >= model->joint_count) return;
  ModelJoint* joint = model_joint(model, c->attach_joint);
  if (joint->parent_matrix == 0) return;
  model_joint_attach_rotated(model, c->attach_joint, c->other.get(), c->attach_bone,
                             c->attach_offset[0], c->attach_offset[1], c->attach_offset[2],
                             c->attach_angles[0], c->attach_angles[1], c->attach_angles[2]);
  *slot = joint->local;
}

void motion_scale_root_motion(const MotionController* c, Vec4* v, float x) {
  if (x == 1.0f) return;
  v->x -= (1 - x) * c->root_step[0];
  v->y -= (1 - x) * c->root_step[1];
  v->z -= (1 - x) * c->root_step[2];
}

void motion_set_ground_plane_point(MotionController* c, float x, float y, float z) {
  float* p = c->plane;
  // The distance needs the plain normal y, so it is computed before plane[1] turns into the
  // reciprocal. Normal (0, 0.8, 0.6) through (0, 10, 0) gives -8, then plane[1] = 1.25. A zero y
  // stays zero.
  p[3] = -(p[0] * x + p[1] * y + p[2] * z);
  if (p[1] != 0) p[1] = 1.0f / p[1];
}

// Tests a segment from the translation of world matrix 0 to 300 units below it. plane_valid is -1
// until a floor is hit and 0 afterwards; a miss leaves the old plane values in place.
void motion_probe_ground_plane(MotionController* c) {
  c->plane_valid = -1;
  const Mat4* w = model_world_matrix(c->model.get(), 0);
  if (w == nullptr) return;
  MotionScratch* s = motion_scratch();
  if (s == nullptr) return;
  const Vec4 from = w->row[3];
  s->point = Vec4{from.x, from.y, from.z, 1.0f};
  collision_probe_set_start(&s->body, s->point);
  collision_probe_set_end(&s->body, Vec4{from.x, from.y - 300.0f, from.z, 1.0f});
  Vec4 hit, normal;
  uint32_t mask = kCollisionMaskFloors;
  if (!collision_segment_test(&s->body, collision_world(), &hit, &normal, &mask)) return;
  c->plane[0] = normal.x;
  c->plane[1] = normal.y;
  c->plane[2] = normal.z;
  c->plane[3] = -(normal.x * hit.x + normal.y * hit.y + normal.z * hit.z);
  if (normal.y != 0) c->plane[1] = 1.0f / normal.y;
  c->plane_valid = 0;
}

// Multiplies the joint's local matrix by each ancestor's in turn. A bad joint or missing model is
// reported and leaves out unwritten.
void motion_joint_world_matrix(const MotionController* c, uint32_t j, Mat4* out) {
  const Model* m = c->model.get();
  if (m == nullptr || m->joints == 0 || j >= m->joint_count) {
    DbgReportOnce(kMotionModule, kLineMotionChannels);
    return;
  }
  Mat4 w = model_joint(m, j)->local;
  // Joints are stored parent first, so a walk that does not go down ends at the root.
  for (uint32_t p = model_joint(m, j)->parent, guard = j; p < m->joint_count && p < guard;
       guard = p, p = model_joint(m, p)->parent)
    Vu0MultiplyMatrix(w, model_joint(m, p)->local, w);
  // The model's root matrix comes last, after the joint chain, to carry the result from model
  // space into the world.
  Vu0MultiplyMatrix(w, m->root, w);
  *out = w;
}
