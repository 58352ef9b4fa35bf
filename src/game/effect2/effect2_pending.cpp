#include "game/effect2/effect2_services.h"

void fx28_main(EffectInstance*) {}
void fx29_main(EffectInstance*) {}
void fx30_main(EffectInstance*) {}
uint8_t pl_mode_byte() { return 0; }
