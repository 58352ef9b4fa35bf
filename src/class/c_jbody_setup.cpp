/*
 * Sizes and fills the buffer behind a JointBodySet. jbody_buffer_size is asked first, and
 * jbody_setup then lays out records, bodies, the hulls of joints with a breakable part, and
 * finally each joint's previous and current points. Both take their vertex counts from the same
 * functions, which keeps the layout within the size asked for. Joints without such a part share
 * one default box, carved once and reached through shared().
 */
#include <algorithm>
#include <cstring>

#include "class/c_jbody_internal.h"
#include "class/c_jbody_rigid.h"
#include "class/c_jbody_vec.h"
#include "class/c_model.h"
#include "diag/dbg_output.h"

using namespace jbody;

namespace {

constexpr float kMergeDistance = 8.0f;
constexpr float kBoxStart = 65536.0f;
// Keeps a flat part from getting a box with no volume, and so no mass or inertia.
constexpr float kMinExtent = 2.0f;
constexpr float kBoxScale = 0.015f;  // half size in model units to the box's half extents
constexpr uint32_t kPointBytes = sizeof(Vec4);
// Hull, previous and current point for every vertex (or default point) of a joint.
constexpr uint32_t kBytesPerPoint = 3 * kPointBytes;
// Room to bring a buffer start up to a 16-byte boundary.
constexpr uint32_t kAlignSlack = 16;

constexpr Vec4 kDefaultBox[kJointBodyDefaultHullPoints] = {
    {-30, -15, 20, 1},  {30, -15, 20, 1},  {-30, 15, 20, 1},  {30, 15, 20, 1},
    {-30, -15, -20, 1}, {30, -15, -20, 1}, {-30, 15, -20, 1}, {30, 15, -20, 1}};

JointBodyShared* g_shared = nullptr;
uint32_t g_shared_generation = 0;

// 33 becomes 48, while 32 stays 32.
constexpr uint32_t align16(uint32_t v) { return (v + 15) & ~15u; }

bool has_breakable_part(const Model* m) {
  for (uint32_t i = 0; i < m->part_count; ++i) {
    const ModelPartRecord* r = model_part_record(model_part(m, i));
    if (r && (r->groups & kPartGroupBreakable)) return true;
  }
  return false;
}

const StripDescriptor* strip_of(const ModelPart* part, uint32_t s) {
  return part->strip_pairs ? model_strip(part, s, 0) : nullptr;
}

// The joint a part's geometry is bound to: its first vertex's joint pair names the joint's
// skinning matrix by quadword (4 a joint). -1 for parts without joint pairs.
int32_t bound_joint(const Model* m, const ModelPart* part) {
  const ModelPartRecord* r = model_part_record(part);
  if (m->format != kModelFormatSkinned || r == nullptr || r->strip_count == 0) return -1;
  const StripDescriptor* d = strip_of(part, 0);
  if (d == nullptr || d->vertex_count == 0 || !emu::mem_range_ok(d->joints_or_colours, 1))
    return -1;
  // Four quadwords make one matrix, so a byte of 12 means joint 3.
  return emu::to_ptr<uint8_t>(d->joints_or_colours)[0] >> 2;
}

// The first breakable part bound to the joint wins; later ones add nothing to its hull or vertex
// count.
const ModelPart* joint_part(const Model* m, uint32_t joint) {
  for (uint32_t i = 0; i < m->part_count; ++i) {
    const ModelPart* part = model_part(m, i);
    const ModelPartRecord* r = model_part_record(part);
    if (r && (r->groups & kPartGroupBreakable) && bound_joint(m, part) == int32_t(joint))
      return part;
  }
  return nullptr;
}

// The part must have a record, which joint_part has already checked. The cap lets the count fit
// the 16-bit result of jbody_joint_vertex_count.
uint32_t part_vertex_count(const ModelPart* part) {
  const ModelPartRecord* r = model_part_record(part);
  uint32_t n = 0;
  for (uint32_t s = 0; s < r->strip_count; ++s)
    if (const StripDescriptor* d = strip_of(part, s)) n += d->vertex_count;
  return std::min<uint32_t>(n, UINT16_MAX);
}

// Adds the joint's bind offset to its parent's rest position, so parents have to be done first: a
// root at y = 100 and a child offset of 20 give 120. A parent that does not come before its child
// is reported, and the offset alone is used.
Vec4 rest_position(const Model* m, const JointBodyRecord* records, uint32_t j) {
  const float* bind = emu::to_ptr<float>(m->binds) + 4 * j;
  const uint8_t parent = emu::to_ptr<uint8_t>(m->parents)[j];
  Vec4 p{bind[0], bind[1], bind[2], 0};
  if (parent != kJointNoParent) {
    if (parent < j) {
      p = add3(p, records[parent].rest_position);
    } else {
      DbgReportOnce(kModule, kLineBadParent);
    }
  }
  p.w = 1.0f;
  return p;
}

// The part's vertices less the rest position, those within 8 units of a point already taken
// merged into it; returns the number of points taken and their box's half size.
uint32_t build_hull(const ModelPart* part, const Vec4& rest, Vec4* hull, uint32_t room,
                    float half[3]) {
  // The box starts inside out so that the first point sets both corners.
  Vec4 lo{kBoxStart, kBoxStart, kBoxStart, 0}, hi{-kBoxStart, -kBoxStart, -kBoxStart, 0};
  uint32_t count = 0;
  const ModelPartRecord* r = model_part_record(part);
  for (uint32_t s = 0; s < r->strip_count && count < room; ++s) {
    const StripDescriptor* d = strip_of(part, s);
    if (d == nullptr) continue;
    if (!emu::mem_range_ok(d->positions, uint64_t(d->vertex_count) * 12)) {
      DbgReportOnce(kModule, kLineBadVertices);
      continue;
    }
    const float* v = emu::to_ptr<float>(d->positions);
    for (uint32_t i = 0; i < d->vertex_count && count < room; ++i, v += 3) {
      const Vec4 q{v[0] - rest.x, v[1] - rest.y, v[2] - rest.z, 1.0f};
      // Takes the first point within reach, not the nearest. The stored point moves to the
      // midpoint, so merging depends on vertex order: 0 and 4 become 2, and a later 6 makes it 4.
      Vec4* near = std::find_if(
          hull, hull + count, [&](const Vec4& h) { return length3(sub3(q, h)) < kMergeDistance; });
      if (near != hull + count) {
        *near = scale3(add3(*near, q), 0.5f);
        near->w = 1.0f;
        continue;
      }
      hull[count++] = q;
      // Only newly taken points widen the box; a merged vertex does not.
      lo = Vec4{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z), 0};
      hi = Vec4{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z), 0};
    }
  }
  // With no points taken, hi - lo is negative and the minimum extent gives a half size of 1.
  for (int a = 0; a < 3; ++a) half[a] = std::max(hi[a] - lo[a], kMinExtent) / 2;
  return count;
}

}  // namespace

namespace jbody {

// A failed carve is not remembered, so the next call tries again.
JointBodyShared* shared() {
  // A fresh start empties the static region: the block is carved again in its new place.
  if (g_shared == nullptr || g_shared_generation != emu::console_static_generation()) {
    g_shared = emu::console_static<JointBodyShared>(1);
    g_shared_generation = emu::console_static_generation();
    if (g_shared) std::copy(std::begin(kDefaultBox), std::end(kDefaultBox), g_shared->hull);
  }
  return g_shared;
}

}  // namespace jbody

const Vec4* jbody_default_hull() {
  JointBodyShared* s = shared();
  return s ? s->hull : nullptr;
}

uint16_t jbody_joint_vertex_count(Model* model, uint32_t joint) {
  const ModelPart* part = model ? joint_part(model, joint) : nullptr;
  return part ? uint16_t(part_vertex_count(part)) : 0;
}

uint32_t jbody_buffer_size(Model* model) {
  if (model == nullptr || !has_breakable_part(model)) return 0;
  const uint32_t joints = model->joint_count;
  uint32_t size = align16(joints * sizeof(JointBodyRecord)) + align16(joints * sizeof(RigidBody));
  for (uint32_t j = 0; j < joints; ++j) {
    const uint32_t n = jbody_joint_vertex_count(model, j);
    // Three arrays are counted even for a joint on the shared box, which uses only two. Two joints
    // without parts need 256 + 512 + 768 + 16 = 1552 bytes.
    size += kBytesPerPoint * (n ? n : kJointBodyDefaultHullPoints);
  }
  return size + kAlignSlack;
}

uint32_t jbody_setup(JointBodySet* set, uint32_t buffer, Model* model, uint8_t cls, uint8_t kind) {
  *set = JointBodySet{};
  set->model = model;
  set->owner_class = cls;
  set->owner_kind = kind;
  // The set then has neither model nor records, which jbody_update and jbody_kick take as nothing
  // to do.
  if (model == nullptr) return buffer;
  const uint32_t joints = model->joint_count;
  // Rounding up may skip as many as 15 bytes, which kAlignSlack pays for.
  uint32_t at = align16(buffer);
  set->records = emu::cptr<JointBodyRecord>(at);
  at += align16(joints * sizeof(JointBodyRecord));
  set->bodies = emu::cptr<RigidBody>(at);
  at += align16(joints * sizeof(RigidBody));

  const Vec4* box = jbody_default_hull();
  for (uint32_t j = 0; j < joints; ++j) {
    JointBodyRecord* r = record_of(set, j);
    *r = JointBodyRecord{};
    r->collision_mask = kJointBodyMaskDefault;
    r->hull = emu::cptr<Vec4>(const_cast<Vec4*>(box));
    // Without the shared block the joint has no hull points, so it can fall but never touches the
    // stage.
    r->hull_count = box ? kJointBodyDefaultHullPoints : 0;
  }
  // Ascending order matters, because rest_position reads the parent's finished record.
  for (uint32_t j = 0; j < joints; ++j) {
    JointBodyRecord* r = record_of(set, j);
    RigidBody* b = body_of(set, j);
    rigid_body_init(b);
    r->rest_position = rest_position(model, set->records.get(), j);
    const ModelPart* part = joint_part(model, j);
    // Such a joint keeps the default box, mass and inertia.
    if (part == nullptr) continue;
    const uint32_t room = part_vertex_count(part);
    r->hull = emu::cptr<Vec4>(at);
    r->hull_count = build_hull(part, r->rest_position, r->hull.get(), room, r->half_size);
    // Advances by the full vertex count, although merging may have left fewer points.
    at += room * kPointBytes;
    const float* s = r->half_size;
    // The density itself grows with the part's size. Half sizes 30, 15, 20 give density 9000 and a
    // volume of 0.243, so a mass of 2187.
    rigid_box_inertia(b, s[0] * s[1] * s[2], kBoxScale * s[0], kBoxScale * s[1], kBoxScale * s[2]);
  }
  // Runs after the hulls are built, since these arrays are sized by the final hull_count.
  for (uint32_t j = 0; j < joints; ++j) {
    JointBodyRecord* r = record_of(set, j);
    r->previous = emu::cptr<Vec4>(at);
    at += r->hull_count * kPointBytes;
    r->current = emu::cptr<Vec4>(at);
    at += r->hull_count * kPointBytes;
  }
  return at;
}
