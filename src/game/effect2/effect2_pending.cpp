#include "game/effect2/effect2_services.h"

void fx17_main(EffectInstance*) {}
void fx18_main(EffectInstance*) {}
void fx20_main(EffectInstance*) {}
void fx24_main(EffectInstance*) {}
void fx25_main(EffectInstance*) {}
void fx26_main(EffectInstance*) {}
void fx27_main(EffectInstance*) {}
void fx28_main(EffectInstance*) {}
void fx29_main(EffectInstance*) {}
void fx30_main(EffectInstance*) {}
void fx31_main(EffectInstance*) {}
uint8_t pl_mode_byte() { return 0; }
