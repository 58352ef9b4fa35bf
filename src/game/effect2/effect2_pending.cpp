#include "game/effect2/effect2_services.h"

void fx25_main(EffectInstance*) {}
void fx26_main(EffectInstance*) {}
void fx27_main(EffectInstance*) {}
void fx30_main(EffectInstance*) {}
void fx31_main(EffectInstance*) {}
