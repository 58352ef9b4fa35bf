// Model groups, idle reset, action begin and the weapon display of the companions.
#include "game/player/sb_shared.h"

#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/player/character_switch.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/player/sb_kinds.h"
#include "game/player/sb_work.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// Holds the steps the companion kinds share around an action: which model groups show, how an
// action begins and how everything returns to idle. sb_action_begin raises the acting bit, sets
// the chain value and gives sphere 0 its action offset, and sb_idle_reset undoes these. The idle
// reset also releases the motion controller and ends with the part that belongs to the kind.
// Weapon display goes through order_byte, which the reset writes for kind 0 and
// sb_weapon_show_by_order reads.
constexpr uint32_t kYawFromModel = 0x1;
constexpr uint32_t kLayerHold = 0x30;
constexpr uint32_t kControllerActionBits = 0x52;
constexpr uint32_t kLockActionBits = 0xffff0000;
constexpr uint32_t kBodyMask = 0x1f001100;
constexpr uint16_t kDuelArea = 0x203;
constexpr uint8_t kPowerSoundOn = 0x1;
constexpr uint32_t kPowerSound = 1295;
constexpr int32_t kPowerSoundOwner = 0x77777777;
constexpr uint32_t kHitStateIdleBits = 0x3c;
constexpr uint32_t kCollideActionSphere = 0x4;
constexpr uint8_t kVolumeStateBody = 4;
constexpr uint8_t kPlayerActionState = 8;
constexpr uint32_t kHitStateActing = 0x4;
constexpr uint8_t kBeginChain = 5;
constexpr uint32_t kVolumeSpecialHit = 0x100000;
constexpr uint8_t kOrderHide = 0, kOrderShow = 1;

// Groups: 0 the body, 2 parked, 3 the near detail, 4 the body of the two areas 0x082 and 0x083.
void groups_humanoid(SbWork* w, Model* m, bool alt_areas) {
  if (w->flags & kObjEventHeld) {
    model_show_group(m, 2);
  } else if (alt_areas) {
    model_show_only_group(m, 4);
    model_hide_group(m, 0);
  } else {
    // The show-only call must come first, since it would hide group 3 again if it followed.
    model_show_only_group(m, 0);
    model_show_group(m, 3);
  }
}

void release_motion(SbWork* w) {
  MotionController* c = w->motion_links.motion.get();
  if (c == nullptr) return;
  // The class is checked before the cast because only the layered controller has a layer array.
  // Just layer 0 loses its hold bits; the controller's own bits are cleared for every class.
  if (c->class_index == kMotionClassLayers) {
    auto* l = static_cast<MotionControllerLayers*>(c);
    if (l->layer_count > 0 && l->layers) l->layers.get()[0].flags &= ~kLayerHold;
  }
  c->flags &= ~kControllerActionBits;
}

// The player type's own part of the action reset, for the kinds that run a player type's code.
void type_reset(SbWork* w) {
  switch (w->kind) {
    case 1:
    case 2:
      if (const CharacterTypeRoutines* r = pl_type_routines(w->kind); r && r->action_reset)
        r->action_reset(w);
      break;
    case 0:
      sb00_seq_stop(w);
      pl_weapon_hide(w, 0);
      // The latch is set only when the reset runs during init; later resets leave it alone.
      if (w->routine == kRoutineInit) w->order_latch = 1;
      w->order_byte = kOrderShow;
      break;
    default:
      break;
  }
}

}  // namespace

// Kinds not listed in the switch leave their groups to pl_model_groups_set, which also runs when
// there is no model. Kind 5 is handled here alone.
void sb_model_groups_update(GameObject* o) {
  SbWork* w = sb_of(o);
  Model* m = w->model.get();
  if (m) {
    const uint16_t area = g_AreaState.area;
    switch (w->kind) {
      case 0:
      case 7:
      case 8:
        groups_humanoid(w, m, area == 0x082 || area == 0x083);
        break;
      case 1:
      case 2:
        groups_humanoid(w, m, false);
        break;
      case 5:
        if (w->flags & kObjEventHeld) {
          model_show_group(m, 2);
          model_hide_group(m, 3);
        } else {
          model_show_only_group(m, 0);
          model_show_group(m, 3);
        }
        break;
      default:
        break;
    }
  }
  if (w->kind != 5) pl_model_groups_set(w);
}

void sb_idle_reset(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // Has to be read before player_flags2 is zeroed below, or the yaw would not be taken over from
  // the model.
  if (b->player_flags2 & kYawFromModel) {
    obj_yaw_from_model(w);
    b->player_flags2 &= ~kYawFromModel;
  }
  release_motion(w);
  b->player_flags2 = 0;
  // Keeps the low 16 bits, so 0x00030001 becomes 0x00000001 and a lock-on held there outlives the
  // action.
  b->lockon_flags &= ~kLockActionBits;
  GameObject* player = obj_player();
  // The flag survives the reset only while the player exists and is in state 8.
  if (player == nullptr || player->state != kPlayerActionState) w->sb.react_flag_a = 0;
  // Kind 2 in area 0x203 keeps the collision mask it has.
  if (!(w->kind == 2 && g_AreaState.area == kDuelArea) && w->body)
    collision_set_mask(w->body.get(), kBodyMask);
  if (b->sound_flags & kPowerSoundOn) {
    b->sound_flags &= ~kPowerSoundOn;
    se_stop(kPowerSound, kPowerSoundOwner);
  }
  // 0x3c covers 0x4, set by sb_action_begin, and 0x8, 0x10 and 0x20, the reacting, down and held
  // bits that sb_react_step.cpp uses. Other bits stay.
  b->hit_state &= ~kHitStateIdleBits;
  b->collide_flags &= ~kCollideActionSphere;
  b->chain_set = 0;
  w->sb.kind_mark = 0;
  b->hit_stop = 0;
  b->action_flags[0] = b->action_flags[1] = 0;
  b->cut_flags = 0;
  b->face_offset = 0;
  w->sb.part_hit = 0;
  hit_volume_set_state_all(w, kVolumeStateBody);
  // Must follow the general call, which would otherwise put these volumes back to the body state.
  if (w->kind == 3 && w->sub == 1) hit_volume_set_state_all(w, 0);
  collision_sphere_set(w, 0, b->coll_spheres[0], 1);
  type_reset(w);
}

void sb_action_begin(GameObject* o) {
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  // A lock-on that is already held is left as it is and not requested again.
  if (!(b->lockon_flags & kLockOn)) pl_lockon_request(w);
  b->hit_state |= kHitStateActing;
  b->chain_set = kBeginChain;
  pl_action_clear(w);
  b->act.combo_step = 0;
  b->act.shot_counter = 0;
  // Clears the special-hit flag so that a volume doesn't carry it over from an earlier action. A
  // part the character lacks is skipped.
  for (uint8_t key : {pl_action::kWeaponPartKey, pl_action::kSecondPartKey})
    if (PartObject* p = pl_action::weapon_part(w, key))
      hit_volume_clear_flags(p, kVolumeSpecialHit);
  // Offset row 4 stays in use until the idle reset puts row 0 back.
  collision_sphere_set_aux(w, 0, b->coll_spheres[4], 16);
}

// The order is not used up, so it is applied again on each call until changed. Values other than 0
// and 1 leave the weapon as it is.
void sb_weapon_show_by_order(GameObject* o) {
  SbWork* w = sb_of(o);
  if (w->order_byte == kOrderHide)
    pl_weapon_show_ex(w, 0);
  else if (w->order_byte == kOrderShow)
    pl_weapon_show_ex(w, 1);
}
