#pragma once
// em0d's effect set of family 0xff: its spawners are declared with the kind (em0d.h); this is
// the update every instance of the set runs, by the id's kind byte (0-9; others do nothing).
struct EffectInstance;

void em0d_fx_update(EffectInstance* effect);
