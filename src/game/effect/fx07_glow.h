#pragma once
// Family 7's own draw routines.
#include "game/effect/effect_core.h"

// The hand glow (kinds 3 and 9): two sprites at the hand and sprites along its marked history.
void fx07_draw_glow(EffectInstance* effect);
// The laser sight (kind 8): the beam and the dot where it meets the stage.
void fx07_draw_laser(EffectInstance* effect);
