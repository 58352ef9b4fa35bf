/*
 * Forwards point-light requests to a hook installed at run time, and returns null while no hook is
 * set.
 */
#include "class/c_screen_services.h"

namespace {
LightPointAddFn g_point_add = nullptr;
}  // namespace

void* light_point_add(float x, float y, float z, uint32_t colour, float range, float intensity,
                      uint32_t frames, uint32_t flags) {
  return g_point_add ? g_point_add(x, y, z, colour, range, intensity, frames, flags) : nullptr;
}

void light_set_point_add_hook(LightPointAddFn fn) { g_point_add = fn; }
