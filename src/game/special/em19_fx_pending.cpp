// The draws of em19's ring and warp columns are not written yet.
#include "game/special/em19_fx.h"

void em19fx_draw(EffectInstance*) {}
