#include "class/c_screen_services.h"

namespace {
uint32_t g_light_calls = 0;
}  // namespace

void* light_point_add(float, float, float, uint32_t, float, float, uint32_t, uint32_t) {
  ++g_light_calls;
  return nullptr;
}
uint32_t light_point_add_calls() { return g_light_calls; }
