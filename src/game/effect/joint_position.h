#pragma once
// Small routines on game objects that the effect families use: the world position of a model
// joint, the length of a joint list and the palette bank of a model with its parts' models. The
// objects' layout belongs to the object layer above, which hands these routines what they read.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;

inline constexpr uint32_t kJointChildSlots = 8;

struct JointObjectView {
  Model* model = nullptr;
  Vec4 position{0, 0, 0, 1};
  uint32_t joint_lists = 0;    // console address of the table of joint-list addresses, or 0
  uint32_t joint_offsets = 0;  // console address of the joint-offset vectors, or 0
  GameObject* children[kJointChildSlots] = {};  // only the slots that hold a valid object
};
// False for an object it cannot read (null).
using JointObjectReader = bool (*)(const GameObject* object, JointObjectView* out);
void joint_position_set_reader(JointObjectReader reader);

// Selector bits 0-5 joint a, bits 8-13 b. Bit 0x8000: joint a's translation; else bit 0x4000:
// joint a's matrix applied to offset vector b; else the midpoint of joints a and b. w = 1. A
// joint the model does not have stands at the object's position.
Vec4* joint_world_position(const GameObject* object, uint16_t selector, Vec4* out);
// Joint `joint`'s translation in the world (the object's position for a joint its model lacks);
// the origin for an object that cannot be read.
Vec4 joint_world_point(const GameObject* object, uint32_t joint);
// Entries of joint list n before its end byte 0x80; 0 without joint lists and for lists 2 and 3.
uint32_t model_joint_list_length(const GameObject* object, uint32_t n);
// The bank on the object's model and on each valid child's model, where a model has more than
// one palette.
void model_palette_bank_set_all(const GameObject* object, uint32_t bank);
