// The action reset that follows every change of state, the motion hooks it drops, the player's
// collision set-up and the hit volumes' state byte.
#include "class/c_motion.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/character_switch.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/sound/sound_services.h"

namespace {

// Strips what an action left on the player: hold bits in the motion layer, the block's flag words,
// the collision mask and spheres, and the hit volumes' kind. pl_action_reset drives the local
// helpers in a fixed order and ends with the type's own routine, which therefore finds the block
// already cleared. The motion hooks are dropped only while a bit in player_flags is up, so the
// reset raises that bit just before it calls the drop.
constexpr uint32_t kLayerHold = 0x30;
constexpr uint32_t kStatusActionBits = 0x152;
constexpr uint32_t kBodyMask = 0x1f001100;
constexpr uint32_t kBody1Mask = 0x10000001;
constexpr uint32_t kBody2Mask = 0x1000000;
constexpr float kBodyRadius = 50.0f;
constexpr uint8_t kPowerSoundOn = 0x1;
constexpr uint32_t kPowerSound = 1295;
constexpr int32_t kPowerSoundOwner = 0x77777777;
constexpr uint32_t kHitStateActionBits = 0xfc;
constexpr uint32_t kLockFlagsActionBits = 0xffff0000;
constexpr uint8_t kVolumeStateBody = 4;
constexpr uint32_t kCollisionStateOff = 0x1;
constexpr uint32_t kCollisionStateAction = 0x4;
constexpr uint32_t kCollideActionSphere = 0x4;

void release_motion_holds(GameObject* player) {
  MotionController* c = player->motion_links.motion.get();
  if (c == nullptr) return;
  if (MotionControllerLayers* l = pl_layers(player); l && l->layer_count > 0 && l->layers)
    l->layers.get()[0].flags &= ~kLayerHold;
  c->status &= ~kStatusActionBits;
}

// Reads the routine and state as they stand now, so a reset that runs before the new state is
// stored picks the old state's set.
uint8_t chain_for_state(const GameObject* player) {
  if (player->routine != kRoutineMain) return 0;
  if (player->state == kPlStIdle) return 1;
  if (player->state == kPlStLockStand) return 2;
  return 0;
}

void clear_action_state(GameObject* player, CharacterBlock* b) {
  b->hit_state &= ~kHitStateActionBits;
  b->move_kind = 0;
  b->hit_stop = 0;
  b->chain_set = chain_for_state(player);
  b->action_flags[0] = b->action_flags[1] = 0;
  b->cut_flags = 0;
  b->face_offset = 0;
  // Only the upper half goes: 0x45480 becomes 0x5480, so a mark like 0x40000 ends with the action
  // while the low bits carry on.
  b->lockon_flags &= ~kLockFlagsActionBits;
  b->lock_flags2 &= ~kLockFlagsActionBits;
}

// Counterpart of pl_action_begin, which puts coll_spheres[4] in the auxiliary slot; here
// coll_spheres[3] returns to it.
void body_sphere_back(GameObject* player, CharacterBlock* b) {
  hit_volume_set_state_all(player, kVolumeStateBody);
  player->sphere_flags &= ~kCollisionStateAction;
  collision_sphere_set(player, 0, b->coll_spheres[0], 1);
  collision_sphere_set_aux(player, 0, b->coll_spheres[3], 8);
  b->collide_flags &= ~kCollideActionSphere;
}

void type_reset(GameObject* player) {
  const CharacterTypeRoutines* r = pl_type_routines(player->kind);
  if (r && r->action_reset) r->action_reset(player);
  if (player->kind == 0 || player->kind == 4) pl_weapon_hide(player, 0);
}

}  // namespace

void pl_action_reset(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  // Has to be tested before player_flags2 is zeroed below, or the request would be lost.
  if (b->player_flags2 & kPl2YawFromModel) {
    obj_yaw_from_model(player);
    b->player_flags2 &= ~kPl2YawFromModel;
  }
  release_motion_holds(player);
  // Without this bit pl_motion_hooks_drop returns at once and the old events stay.
  b->player_flags |= kPlClearMotionFlags;
  b->player_flags2 = 0;
  pl_motion_hooks_drop(player);
  if (CollisionBody* body = pl_actor(player)->body.get()) collision_set_mask(body, kBodyMask);
  if (b->sound_flags & kPowerSoundOn) {
    b->sound_flags &= ~kPowerSoundOn;
    se_stop(kPowerSound, kPowerSoundOwner);
  }
  clear_action_state(player, b);
  body_sphere_back(player, b);
  if (b->colour_set != 0) pl_costume_textures(player, 0);
  type_reset(player);
}

// Works once for each time the bit is raised. step_result raises it again when a step answers
// kActStarted or kActOwnState.
void pl_motion_hooks_drop(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (!(b->player_flags & kPlClearMotionFlags)) return;
  b->player_flags &= ~kPlClearMotionFlags;
  if (MotionController* c = player->motion_links.motion.get()) c->event = c->prev_event = 0;
  if (MotionControllerLayers* l = pl_layers(player)) motion_clear_events(l, 0);
}

void pl_collision_init(GameObject* player) {
  if (player == nullptr) return;
  CharacterBlock* b = pl_block_of(player);
  if (CollisionBody* body = pl_actor(player)->body.get()) {
    collision_set_radius(body, kBodyRadius);
    collision_set_mask(body, kBodyMask);
  }
  if (CollisionBody* body = b->bodies[0].get()) collision_set_mask(body, kBody1Mask);
  if (CollisionBody* body = b->bodies[1].get()) collision_set_mask(body, kBody2Mask);
  player->sphere_flags &= ~kCollisionStateOff;
}

uint32_t hit_volume_set_state_all(GameObject* object, uint8_t value) {
  if (object == nullptr) return 0;
  uint32_t n = 0;
  // Bounded by both the object's count and the array size. Empty slots are skipped and not
  // counted, so three slots with one empty return 2.
  for (uint32_t i = 0; i < object->hit_volume_count && i < kObjHitVolumeSlots; ++i) {
    if (HitVolume* v = object->hit_volumes[i].get()) {
      v->kind = value;
      ++n;
    }
  }
  return n;
}
