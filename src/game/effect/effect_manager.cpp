/*
 * Holds the one manager object the effect code shares, and two setters that write into it.
 */
#include <cstring>

#include "game/effect/effect_services.h"

EffectManager g_EffectManager;

void effect_set_layer_switch(uint8_t value) { g_EffectManager.layer_switch = value; }

void effect_set_area_colors(const uint32_t colours[kEffectAreaColours]) {
  if (!colours) return;
  std::memcpy(g_EffectManager.area_colours, colours, sizeof g_EffectManager.area_colours);
}
