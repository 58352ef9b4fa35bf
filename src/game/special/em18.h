#pragma once
// em18, the special enemy of kind 0x18: the em17 program under a kind of its own, so that it is
// selected and loaded with its own data file and the parts and area scripts can tell the two
// apart. Its fight differs from em17's only where the program tests the area.
#include <cstdint>

struct GameObject;

void em18_init(GameObject* enemy);
void em18_main(GameObject* enemy);
// What the kind-0xf4 weapon asks of an owner of kind 0x18: em17's answers.
uint8_t em18_target_condition(GameObject* enemy);
int32_t em18_grab_start(GameObject* part);
