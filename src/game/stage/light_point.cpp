// Dynamic point lights, added by weapons, enemies and effects.
#include "class/c_screen_services.h"
#include "game/stage/light.h"

// Takes the first slot whose flags are 0. The in-use bit is added so that a caller passing flags 0
// still occupies its slot. The colour has red in the low byte: 0x00FF80 gives red 128, green 255,
// blue 0.
DynamicLight* light_dynamic_add(float x, float y, float z, uint32_t colour, float range,
                                float intensity, uint32_t frames, uint32_t flags) {
  LightManager& m = g_LightManager;
  for (DynamicLight& d : m.dynamic) {
    if (d.light.flags != 0) continue;
    d = DynamicLight{};
    d.light.kind = kLightKindDynamic;
    d.light.flags = uint8_t(flags) | kDynamicInUse;
    d.light.r = float(colour & 0xFF);
    d.light.g = float((colour >> 8) & 0xFF);
    d.light.b = float((colour >> 16) & 0xFF);
    d.light.x = x;
    d.light.y = y;
    d.light.z = z;
    d.light.intensity = d.start_intensity = intensity;
    d.light.range = range;
    // Keeps 16 bits, so 0x10000 frames become 0 and the next unfrozen light_point_step clears the
    // light.
    d.frames_left = frames & 0xFFFF;
    ++m.dynamic_count;
    return &d;
  }
  return nullptr;
}

// The hook passes the pointer on untyped, null included when no slot is free.
void light_point_add_install() {
  light_set_point_add_hook([](float x, float y, float z, uint32_t colour, float range,
                              float intensity, uint32_t frames, uint32_t flags) -> void* {
    return light_dynamic_add(x, y, z, colour, range, intensity, frames, flags);
  });
}
