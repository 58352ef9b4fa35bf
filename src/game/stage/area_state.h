#pragma once
// The current-area record. Nothing holds its address in a 32-bit word, so it stays a host
// global; its fields keep the record's order. The exit hook table is a console address.
#include <cstdint>

struct AreaState {
  uint8_t step = 0;                // area script's state: 0 = set-up not yet done
  uint8_t script_bytes[3] = {};    // the script's own bytes
  uint16_t area = 0;               // AreaCode 0xSAA of the area being played
  uint16_t prev_area = 0;          // AreaCode of the area left last
  uint8_t door = 0;                // entry number; indexes the area's entry points
  uint8_t emset = 0;               // enemy-set number of the area
  uint8_t event = 0;               // event number
  uint16_t spare = 0;              // cleared at area start; nothing reads it
  uint16_t next_area = 0;          // AreaCode requested by an area change
  uint8_t next_door = 0;           // door requested by an area change
  uint8_t grid_exp = 0;            // collision grid exponent of this area
  uint16_t grid_size = 0;          // 1 << grid_exp
  float least_height = 0.0f;       // least floor height (0.0 = unset), an effect spawn height
  float collision_default = 0.0f;  // written by the collision data build
  // Factor of the characters' root-motion step. 1.0 before the first area start, so a reader
  // that runs early moves characters normally rather than freezing them.
  float motion_scale = 1.0f;
  float water_level = 0.0f;  // height of the area's water surface
  uint32_t exit_hooks = 0;   // console address of the script's AreaExitHookTable; 0 = none
  // Copied from the area's first stage model when it is built.
  uint8_t model_value = 0;  // 7 bits
  uint16_t model_mask = 0;  // that model's bit mask
};
extern AreaState g_AreaState;

uint16_t area_current_code();
