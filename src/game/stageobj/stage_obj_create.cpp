// Creation of stage objects with their texture area, the grab handshake with the player and the
// model texture look-up.
#include "class/c_model_ops.h"
#include "class/c_vram.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/player_object.h"
#include "game/player/weapon_part.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stage_objects.h"
#include "game/stageobj/stageobj_flow.h"

namespace {
constexpr uint8_t kAttackGrab = 17, kAttackThrow = 18;
constexpr uint32_t kPlayerHoldsOn = 0x10;
// Mode 0's starting point among the six hold points, indexed by the side the player stands on:
// side 1, for example, starts at point 4.
constexpr uint8_t kGrabSideEntry[4] = {1, 4, 2, 0};
// Mode 1's first point for each side. The two-point runs overlap: side 2 takes points 3 and 4,
// side 3 takes points 4 and 5.
constexpr uint8_t kGrabSideRecord[4] = {0, 1, 3, 4};
constexpr uint8_t kGrabHoldPoints = 6, kGrabRecordPoints = 2;
constexpr uint8_t kGrabKindHeld = 2;

// The world matrix of the object's grab joint; null without it.
Mat4* grab_joint_matrix(GameObject* o, uint8_t joint) {
  return model_world_matrix(o->model.get(), joint);
}

}  // namespace

// Class 5 and 6 exceptions are tested first, and what matches none of them ends in {1, 0}. The
// answer depends on the current area and event variant, so the same kind can get another texture
// area elsewhere.
StageObjArea stage_obj_area(uint16_t cls, uint16_t kind) {
  const uint16_t area = g_AreaState.area;
  const uint8_t variant = event_variant_byte();
  if (cls == 6) {
    switch (kind) {
      case 9:
      case 10:
      case 33:
      case 34:
      case 85:
      case 94:
        if (area == 0xA05 && variant == 0) return {1, 0};
        if (kind == 9 && area == 0x201 && variant == 1) return {4, 0};
        return {8, 0};
      case 40:
      case 41:
        // Outside this area and variant, kinds 40 and 41 leave the switch and take the common {1,
        // 0}.
        if (area == 0x808 && variant == 2) return {8, 0};
        break;
      default:
        break;
    }
  }
  if (cls == 5 && kind == 0xa3) return {0, 1};
  return {1, 0};
}

GameObject* stage_obj_create(const StageObjPlacement& p) {
  const StageObjArea a = stage_obj_area(p.cls, p.kind);
  return obj_create(
      ObjectCreateParams{p.cls, p.kind, p.sub, a.area, a.asset_key, 0, kCreateBuildModel});
}

// The object's last received attack drives this: a grab attack starts the hold and a throw attack
// ends it.
int32_t obj_grab_by_player(GameObject* o) {
  if (o == nullptr) return 0;
  auto* a = static_cast<ActorObject*>(o);
  const uint8_t attack = o->last_hit.param19;
  // An object already held reacts to the throw alone. kGrabHeld stays set beside kGrabThrown here;
  // obj_grab_release is what clears it.
  if (a->grab_flags & kGrabHeld) {
    if (attack != kAttackThrow) return 0;
    a->grab_flags |= kGrabThrown;
    return 2;
  }
  GameObject* player = obj_player();
  if (attack != kAttackGrab || player == nullptr || !pl_grab_allowed(player, o, false)) return 0;
  // The mask keeps the quadrant inside the four-entry side tables.
  const int32_t side = obj_point_quadrant(o, player->position.x, player->position.z) & 3;
  const int32_t mode = pl_weapon_mode(player);
  if (mode != 0 && mode != 1) return 0;
  const uint32_t table = a->grab_motions[mode].addr;
  if (table == 0) return 0;
  // Mode 0 wraps the six hold points from the side's entry on; mode 1 takes the two points from
  // the side's record on.
  Vec4* points = emu::to_ptr<Vec4>(table);
  uint8_t count = kGrabHoldPoints, start = kGrabSideEntry[side];
  if (mode == 1) {
    points += kGrabSideRecord[side];
    count = kGrabRecordPoints;
    start = 0;
  }
  // Flags change after the player has accepted the grab, so a refusal leaves the object as it was.
  if (!pl_grab_start(player, o, kGrabKindHeld, 0, grab_joint_matrix(o, a->grab_joint), points,
                     count, start))
    return 0;
  a->grab_flags |= kGrabHeld;
  hit_volume_set_flags(o, kGrabVolumeFlag);
  return 1;
}

// While the player's flag is up nothing changes and the caller gets 1, so it can ask again later.
int32_t obj_grab_release(GameObject* o) {
  if (o == nullptr) return 0;
  GameObject* player = obj_player();
  if (player != nullptr && (static_cast<ActorObject*>(player)->actor_flags & kPlayerHoldsOn))
    return 1;
  static_cast<ActorObject*>(o)->grab_flags &= ~kGrabHeld;
  hit_volume_clear_flags(o, kGrabVolumeFlag);
  return 0;
}

void obj_model_set_texture(Model* model, uint32_t area, uint8_t b1, uint8_t b2, uint8_t b3,
                           uint32_t mode) {
  if (model == nullptr) return;
  // The id bytes are packed lowest first: 5, 1, 2 give 5 + 256 + 131072 = 131333.
  TextureRecord* t = vram_find_texture(area, uint32_t(b1) | uint32_t(b2) << 8 | uint32_t(b3) << 16);
  if (t != nullptr) model_set_texture_source(model, t, mode);
}
