#pragma once
// Services of the game flow and the stage that the 2D draw module calls. Their owners are built
// above this layer; until then these bodies stand in for them.
#include <cstdint>

struct Vec4;

// The screen fade's constant full-screen fill of (r, g, b) with the alpha; alpha 0 only stops
// the fade's running step. Stand-in: remembers the last call and draws nothing.
void fade_hold(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha);
struct FadeHoldCall {
  uint32_t r, g, b, alpha;
  uint32_t calls;
};
const FadeHoldCall& fade_hold_last();

// Adds a dynamic point light; null when all slots are taken. Stand-in: no light manager yet,
// so it counts the call and returns null.
void* light_point_add(float x, float y, float z, uint32_t colour, float range, float intensity,
                      uint32_t frames, uint32_t last);
uint32_t light_point_add_calls();
