#pragma once
// What family 4 asks of the subsystems above the effect core: the dying enemy's after-death
// record with its last hit and its model's vertex groups, the dispose phase it steps with the
// enemy, and the object services of the shell shatter. The game's start-up installs it; until
// then there is no enemy record, and objects read as absent.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

// One vertex group of a model as the dissolve walks it: positions in model space (three floats
// each) and one byte per vertex whose upper six bits name its joint.
struct DissolveGroup {
  uint16_t count;
  uint16_t pad;
  emu::cptr<float> positions;
  emu::cptr<uint8_t> joints;
};
static_assert(sizeof(DissolveGroup) == 12);

// A group's 16-bit vertex flag words and the group; a flag word with 0x800 is gone.
struct DissolveGroupRef {
  emu::cptr<uint16_t> flags;
  emu::cptr<DissolveGroup> group;
};
static_assert(sizeof(DissolveGroupRef) == 8);

inline constexpr uint16_t kVertexGone = 0x800;

// The enemy's fields that the family reads (its last hit and kind) and the after-death fields
// that it and the enemy step together: the dissolve radius grows by the step up to the size.
struct Fx04Enemy {
  uint32_t hit_flags;
  uint32_t hit_flags2;
  uint32_t hit_state;
  uint32_t enemy_kind_flags;
  uint8_t hit_kind;
  uint8_t hit_attr;
  uint8_t hit_element;  // an offset-preset index
  uint8_t enemy_kind;
  Vec4 hit_from;  // the attacker's position
  int16_t dissolve_radius;
  int16_t dissolve_step;
  int16_t dissolve_size;
  uint16_t group_count;
  emu::cptr<DissolveGroupRef> groups;
};

struct Model;

// The object fields of the owner.
struct Fx04Object {
  uint8_t cls = 0;
  uint16_t flags = 0;
  Vec4 position{0, 0, 0, 1};
  int16_t yaw = 0;
  Model* model = nullptr;
  bool joint_tables = false;  // both the joint-point and the joint-list table are set
};

struct Fx04World {
  bool (*object)(uint32_t object, Fx04Object* out) = nullptr;
  // The enemy's record, null for an object without one.
  Fx04Enemy* (*enemy)(uint32_t object) = nullptr;
  // The dissolve's new step handed back to the enemy that grows its radius by it.
  void (*set_dissolve_step)(uint32_t object, int16_t step) = nullptr;
  uint8_t (*dispose_phase)(uint32_t object) = nullptr;
  void (*set_dispose_phase)(uint32_t object, uint8_t phase) = nullptr;
  void (*clear_flags)(uint32_t object, uint16_t bits) = nullptr;
  void (*texture_bank_reset)(uint32_t object) = nullptr;
  // The 12-bit angle from the object to the point.
  int32_t (*angle_to_point)(uint32_t object, const Vec4& point) = nullptr;
  // Hit direction vector `preset` turned about the vertical axis by the angle.
  Vec4 (*offset_preset)(uint32_t preset, int32_t angle) = nullptr;
  // The lowest floor height of the area's collision world.
  float (*lowest_floor)() = nullptr;
};
void fx04_set_world(const Fx04World& world);
const Fx04World& fx04_world();
