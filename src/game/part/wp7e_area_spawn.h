#pragma once
// The arrow volleys of areas 0xA02 and 0xC0D (part kind 0x7e): the spawners an area places when
// it starts, each shooting arrows at the player while the area's condition holds.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

// One spawner per record of the current area's placement list.
void wp7e_area_spawn();
// The kind's routine set.
void wp7e_run(GameObject* part);

// What a spawner and an arrow keep in their work area.
struct ArrowWork {
  uint16_t stick_joint;  // the joint of the struck barricade the arrow rides on
  uint16_t armed;        // 1 once the arrow's hit volume exists
  uint32_t arrow_interval;
  uint32_t flight_time;  // N
  float fall_base;       // 2d / N
  float run_speed;       // d / N
  float lift;            // N / 2 - (start height - player height) / N
  float trigger_range;
  Vec4 arrow_start;
  Vec4 stick_offset;
  uint32_t flight_sound;
  uint32_t impact_sound;
  uint16_t timer1;
};
static_assert(sizeof(ArrowWork) == kArrowPartWork);
