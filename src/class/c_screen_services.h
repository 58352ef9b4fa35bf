#pragma once
// Services of the stage that the 2D draw module calls. Their owner lives above this layer and
// installs itself here.
#include <cstdint>

struct Vec4;

using LightPointAddFn = void* (*)(float x, float y, float z, uint32_t colour, float range,
                                  float intensity, uint32_t frames, uint32_t flags);
// The light manager's dynamic point light (colour bytes r, g, b; frames 16 bits, flags 8 bits);
// null when all slots are taken or no light manager is installed.
void* light_point_add(float x, float y, float z, uint32_t colour, float range, float intensity,
                      uint32_t frames, uint32_t flags);
void light_set_point_add_hook(LightPointAddFn fn);
