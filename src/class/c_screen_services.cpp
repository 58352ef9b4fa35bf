#include "class/c_screen_services.h"

namespace {
FadeHoldCall g_last_fade{};
uint32_t g_light_calls = 0;
}  // namespace

void fade_hold(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha) {
  g_last_fade = {r, g, b, alpha, g_last_fade.calls + 1};
}
const FadeHoldCall& fade_hold_last() { return g_last_fade; }

void* light_point_add(float, float, float, uint32_t, float, float, uint32_t, uint32_t) {
  ++g_light_calls;
  return nullptr;
}
uint32_t light_point_add_calls() { return g_light_calls; }
