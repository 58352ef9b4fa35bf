// The companions' weapon part: made for the character, its motions the character's bank 1,
// carried by a hand bone.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/sb_body.h"
#include "game/player/sb_work.h"

namespace {
constexpr const char* kModule = "sb_weapon_part";
constexpr uint32_t kWeaponTextureArea = 9, kWeaponAsset = 3;
constexpr uint16_t kChildFlagsOff = 0x42;
}  // namespace

PartObject* sb_weapon_part_make(GameObject* o, uint8_t kind, uint8_t level, uint8_t bone,
                                const Vec4& offset, const int16_t (&angles)[3], uint32_t pool) {
  SbWork* w = sb_of(o);
  PartObject* p = part_create(w, kind, level, kWeaponTextureArea, kWeaponAsset, pool,
                              kCreateBuildModel);
  if (p == nullptr) {
    // A full part pool: the character goes on without its weapon, bank 1 as it was.
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  p->part_key = 0;
  MotionController* c = w->motion_links.motion.get();
  w->motion_banks[1] = p->motion_banks[0];
  if (c) c->motion_bank[1] = p->motion_banks[0];
  Model* own = w->model.get();
  if (Model* pm = p->model.get(); c && own && pm)
    motion_attach_to_bone(c, pm, 0, 0, own, bone, offset.x, offset.y, offset.z, angles[0],
                          angles[1], angles[2]);
  return p;
}

void sb_children_quiet(GameObject* o) {
  for (const auto& child : o->children)
    if (GameObject* c = child.get()) c->flags &= uint16_t(~kChildFlagsOff);
}
