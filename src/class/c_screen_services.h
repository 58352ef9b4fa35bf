#pragma once
// Services of the game flow and the stage that the 2D draw module calls. Their owners are built
// above this layer; until then these bodies stand in for them.
#include <cstdint>

struct Vec4;

// Adds a dynamic point light; null when all slots are taken. Stand-in: no light manager yet,
// so it counts the call and returns null.
void* light_point_add(float x, float y, float z, uint32_t colour, float range, float intensity,
                      uint32_t frames, uint32_t last);
uint32_t light_point_add_calls();
