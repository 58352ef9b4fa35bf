/*
 * Inert bodies: creation yields null, the other two do nothing.
 */
#include "game/effect/effect_services.h"

EffectInstance* effect_create(EffectId, uint32_t) { return nullptr; }
void effect_end_category(uint32_t) {}
void effect_custom_setup(EffectInstance*, const EffectCustomSetup&) {}
