// Family-31 kinds not built yet: their updates leave the instance as it was made and their
// draws draw nothing. Each goes when its kind is built.
#include "game/effect2/fx31_internal.h"

// The light domes.
void fx31_dome_step(EffectInstance*) {}
void fx31_dome_flash_step(EffectInstance*) {}
void fx31_dome_draw(EffectInstance*) {}

// The flashes, the burst and the screen ripple.
void fx31_flash_step(EffectInstance*) {}
void fx31_flash_burst_step(EffectInstance*) {}
void fx31_ripple_step(EffectInstance*) {}
void fx31_ripple_draw(EffectInstance*) {}

// The spark chains and the joint-bound effects.
void fx31_chain_step(EffectInstance*) {}
void fx31_chain_spark_step(EffectInstance*) {}
void fx31_joint_glow_step(EffectInstance*) {}
void fx31_joint_sprite_step(EffectInstance*) {}
void fx31_joint_emitter_step(EffectInstance*) {}
void fx31_joint_quad_step(EffectInstance*) {}
void fx31_joint_child_step(EffectInstance*) {}
