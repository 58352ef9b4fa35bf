/*
 * Defines wp7e_area_spawn as a call counter that places no spawners.
 */
#include "game/part/wp7e_area_spawn.h"

uint32_t& wp7e_area_spawn_calls() {
  static uint32_t calls = 0;
  return calls;
}

void wp7e_area_spawn() { ++wp7e_area_spawn_calls(); }
