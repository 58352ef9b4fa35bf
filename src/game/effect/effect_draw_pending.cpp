/*
 * Fills the draw table with one routine that does nothing, so that calling a listed entry is valid
 * and draws nothing.
 */
#include "game/effect/effect_core.h"

namespace {
void draw_nothing(EffectInstance*) {}
}  // namespace

EffectRoutine const EffectDrawTable[kEffectDrawKinds] = {
    draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing,
    draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing,
    draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing, draw_nothing,
    draw_nothing, draw_nothing, draw_nothing, draw_nothing};
