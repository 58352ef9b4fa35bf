/*
 * Supplies family 30's main, which leaves the instance as it is.
 */
#include "game/effect2/effect2_services.h"

void fx30_main(EffectInstance*) {}
