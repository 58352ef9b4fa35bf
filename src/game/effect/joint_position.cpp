/*
 * Answers questions about a game object's model through a registered reader, so nothing here
 * depends on the object's layout. The reader fills a JointObjectView, and the routines take the
 * model, fallback position and console addresses from that view. Until joint_position_set_reader
 * has run, a query behaves as it does for an object that cannot be read.
 */
#include "game/effect/joint_position.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kSelectOne = 0x8000, kSelectOffset = 0x4000;
constexpr uint8_t kListEnd = 0x80;
constexpr uint32_t kJointLists = 8;
constexpr uint32_t kListLimit = 256;  // a list without its end byte stops here

JointObjectReader g_reader = nullptr;

bool read(const GameObject* object, JointObjectView* v) {
  return object && g_reader && g_reader(object, v);
}

Vec4 translation(const JointObjectView& v, uint32_t joint) {
  const Mat4* m = model_world_matrix(v.model, joint);
  return m ? m->row[3] : v.position;
}

bool many_palettes(const Model* m) {
  const auto* set = m ? emu::to_ptr<TextureRecord>(m->texture_set) : nullptr;
  return set && set->palette_count > 1;
}

}  // namespace

void joint_position_set_reader(JointObjectReader reader) { g_reader = reader; }

Vec4* joint_world_position(const GameObject* object, uint16_t selector, Vec4* out) {
  JointObjectView v;
  // On failure out keeps what it held, so a caller that needs a defined point must fill it
  // beforehand.
  if (!read(object, &v)) return out;
  // Selector 0x4203 gives a = 3 and b = 2; with bit 0x4000 set, the offset vector read is the one
  // 32 bytes into the table.
  const uint32_t a = selector & 0x3f, b = (selector >> 8) & 0x3f;
  if (selector & kSelectOne) {
    *out = translation(v, a);
  } else if (selector & kSelectOffset) {
    const Mat4* m = model_world_matrix(v.model, a);
    const uint32_t offset = v.joint_offsets + b * uint32_t(sizeof(Vec4));
    if (m && v.joint_offsets && emu::mem_range_ok(offset, sizeof(Vec4)))
      Vu0ApplyMatrix(*out, *m, *emu::to_ptr<Vec4>(offset));
    else
      *out = translation(v, a);
  } else {
    const Vec4 p = translation(v, a), q = translation(v, b);
    *out = Vec4{(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, (p.z + q.z) * 0.5f, 1.0f};
  }
  // The first two branches take w from a matrix row, the object position or a transform, so it is
  // forced to 1 here.
  out->w = 1.0f;
  return out;
}

Vec4 joint_world_point(const GameObject* object, uint32_t joint) {
  JointObjectView v;
  if (!read(object, &v)) return Vec4{0, 0, 0, 1};
  Vec4 at = translation(v, joint & 0x3f);
  at.w = 1.0f;
  return at;
}

uint32_t model_joint_list_length(const GameObject* object, uint32_t n) {
  JointObjectView v;
  if (!read(object, &v) || v.joint_lists == 0 || n == 2 || n == 3 || n >= kJointLists) return 0;
  const uint32_t entry = v.joint_lists + 4 * n;
  if (!emu::mem_range_ok(entry, 4)) return 0;
  const uint32_t list = *emu::to_ptr<uint32_t>(entry);
  uint32_t count = 0;
  // The range test comes before the read of each byte, so a list that runs out of valid memory
  // ends there. One without its end byte counts 256.
  while (count < kListLimit && emu::mem_range_ok(list + count, 1) &&
         *emu::to_ptr<uint8_t>(list + count) != kListEnd)
    ++count;
  return list ? count : 0;
}

void model_palette_bank_set_all(const GameObject* object, uint32_t bank) {
  JointObjectView v;
  if (!read(object, &v)) return;
  if (many_palettes(v.model)) model_set_palette_bank(v.model, bank);
  for (GameObject* child : v.children) {
    JointObjectView c;
    // Children are read through the same reader, but their own children are not visited.
    if (child && read(child, &c) && many_palettes(c.model)) model_set_palette_bank(c.model, bank);
  }
}
