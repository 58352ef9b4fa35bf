#pragma once
// Two swords whose models hang on a joint of their owner's model: kinds 0xbc and 0xbd move between
// the fixed places of the part-joint table (and strike only in the hands of the class-2 kind-0x2b
// enemy); kind 0xc0 rides on its owner's hand bone and draws a short ribbon trail at its tip.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

// One fixed place on the owner's skeleton: which joint of the part's model hangs on which bone of
// the owner's model, with the offset in the bone's frame and three 12-bit angles.
struct PartJointRecord {
  uint8_t part_joint;
  uint8_t owner_bone;
  float x, y, z;
  int16_t ax, ay, az;
};
inline constexpr uint32_t kPartJointRows = 3, kPartJointColumns = 2;
extern const PartJointRecord PartJointTable[kPartJointRows][kPartJointColumns];

// Hangs the part's model at record (row, column) on the model of the part's owner. A row or column
// past the table is refused (one report) and the model stays where it is.
void wpbc_attach_joint(GameObject* part, uint8_t row, uint8_t column);

// The kinds' routine sets.
void wpbc_run(GameObject* part);
void wpc0_run(GameObject* part);
// The trail instance's update: follows the sword's tip and comes back 10 frames after the sword
// shows again.
void wpc0_fx_update(EffectInstance* effect);
