#pragma once
// What the joint effects (family 9), the object trails (family 10) and family 8's owner-bound
// own-update kinds read and write of the objects they follow. The object layout belongs to the
// layers above the effect system, so the game's start-up installs these routines; without them an
// object reads as missing and nothing is made.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct Model;
struct EffectInstance;

inline constexpr uint16_t kFxObjectVisible = 0x02;
inline constexpr uint16_t kFxObjectGoing = 0x18;  // either bit: the object is going
inline constexpr uint16_t kFxJointEffectRunning = 0x800;
inline constexpr uint32_t kFxMotionEndMark = 0x20000000;  // the motion's end-of-effect event

struct FxObjectView {
  uint8_t object_class = 0;
  int16_t parent_class = -1;  // a part's parent's class, -1 without parent
  uint16_t flags = 0;         // the 16-bit flag word
  uint8_t state = 0, sub_state = 0;
  Vec4 position{0, 0, 0, 1};
  Model* model = nullptr;
  uint32_t motion_flags = 0;
  uint8_t hit_joint_main = 0;
  uint8_t joint_point_count = 0;
  uint32_t joint_points = 0;  // console address of the 32-bit joint specs, 0 for none
  uint32_t joint_lists = 0;   // console address of the table of joint-list addresses, 0 for none
  uint32_t* trail_flags = nullptr;  // the trail-flag word, null when the object keeps none
};

struct Fx09World {
  bool (*object)(const GameObject* object, FxObjectView* out) = nullptr;
  // ORs `set` into the object's flag word and clears `clear`.
  void (*change_flags)(GameObject* object, uint16_t set, uint16_t clear) = nullptr;
  // The player's global gauge (0-100).
  int32_t (*player_gauge)() = nullptr;
};
void fx09_set_world(const Fx09World& world);
const Fx09World& fx09_world();

// False for a null object or without an installed reader.
bool fx_object(const GameObject* object, FxObjectView* out);
// True for a null object, one that cannot be read and one whose flag word has 0x08 or 0x10.
bool fx_object_gone(const GameObject* object);
void fx_object_change_flags(GameObject* object, uint16_t set, uint16_t clear);
// The object's model's first joint matrix, null without one.
const Mat4* fx_object_root(const FxObjectView& view);
// Whether the model is drawn (no model counts as hidden).
bool fx_model_shown(const FxObjectView& view);
// The world position of joint index `joint` of the model (its translation row); the object's
// position for a joint the model does not have.
Vec4 fx_joint_translation(const FxObjectView& view, uint32_t joint);
// Joint spec `index` of the object's table, and byte `at` of its joint list `list`; false when
// the table, the list or the address is missing.
bool fx_joint_spec(const FxObjectView& view, uint32_t index, uint32_t* out);
bool fx_joint_list_byte(const FxObjectView& view, uint32_t list, uint32_t at, uint8_t* out);

// An object word of an instance as the object (its layout lives a layer up).
inline GameObject* fx_object_at(uint32_t addr) {
  return reinterpret_cast<GameObject*>(emu::to_ptr<uint8_t>(addr));
}
