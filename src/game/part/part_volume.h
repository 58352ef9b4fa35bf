#pragma once
// A hit volume as the model-less part kinds list it, and its set-up in a frame matrix.
#include <cstdint>

#include "game/object/game_object.h"

struct PartVolume {
  uint8_t slot;
  uint8_t rows, columns;  // points along the volume, and across its sweep
  Vec4 start;
  float start_radius;
  Vec4 end;
  float end_radius;
  uint8_t kind;
  uint32_t flags = 1;
};

// Shapes the volume in frame (a matrix in console memory that the volume follows). Without a
// frame, or a slot the part does not own, it is left unshaped (an unshaped volume has no points
// to meet anything with) and reported once.
void part_volume_setup(PartObject* part, const PartVolume& v, const Mat4* frame);
// Joint j's world matrix of the model of o, or the model's own world matrix; null without one.
const Mat4* part_joint_frame(const GameObject* o, uint32_t j);
const Mat4* part_world_frame(const GameObject* o);
// Where joint 0 of the model of o stands (w 1), or o's position without one.
Vec4 part_joint0_point(const GameObject* o);
// Volume slot on or off; nothing for a slot the part does not own.
void part_volume_set(PartObject* part, uint32_t slot, bool on);
