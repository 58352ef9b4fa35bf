#pragma once
// What the action code shares: the pad bits and system bits it reads, the lock-on button, the
// horizontal distance the lock rules measure, the body radius of a target and the weapon parts by
// key.
#include <cmath>
#include <cstdint>

#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"

namespace pl_action {

inline constexpr uint32_t kPadLockOn = 0x200;
inline constexpr uint32_t kPadGuard = 0x400;
inline constexpr uint32_t kPadPower = 0x800;
inline constexpr uint32_t kPadAttack = 0x2000;
inline constexpr uint32_t kPadSpecial = 0x4000;
inline constexpr uint32_t kPadItem = 0x200000;
inline constexpr uint32_t kPadAnyAttack = 0x206000;
inline constexpr uint32_t kSysAutoMode = 0x8000;

inline constexpr uint32_t kStickForward = 0x2;
inline constexpr uint32_t kStickBack = 0x4;
inline constexpr uint32_t kStickDeflected = 0x40;

inline constexpr uint8_t kWeaponPartKey = 0;
inline constexpr uint8_t kSecondPartKey = 1;

inline bool auto_mode() { return (state_word_a() & kSysAutoMode) != 0; }
inline bool lock_button(const CharacterBlock* b) { return (b->input_held & kPadLockOn) != 0; }

inline float horizontal_distance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The radius of the object's background body, when it is an actor that has one.
inline bool body_radius(GameObject* o, float* radius) {
  if (o == nullptr || o->class_id == 4) return false;
  const CollisionBody* body = static_cast<ActorObject*>(o)->body.get();
  if (body == nullptr) return false;
  *radius = body->radius;
  return true;
}

// The current frame's and the previous frame's frame flags of the first controller.
inline uint32_t frame_flags(GameObject* player) {
  const MotionController* c = player->motion_links.motion.get();
  return c ? c->event : 0;
}
inline uint32_t prev_frame_flags(GameObject* player) {
  const MotionController* c = player->motion_links.motion.get();
  return c ? c->prev_event : 0;
}

// The current weapon's part of the key.
inline PartObject* weapon_part(GameObject* player, uint8_t key) {
  return part_find(player, pl_block_of(player)->weapon_kind, key);
}

}  // namespace pl_action
