// Area 0x102's event-effect controllers whose effects are not built yet: they create nothing.
#include "game/area/ascr_stage1.h"

void E102B_EFFECT_CONTROL(ControllerState*) {}
void E102B_HALVERIK_VORNADAN(ControllerState*) {}
void E102C_HALVERIK_VORNADAN(ControllerState*) {}
void E102F_HALVERIK_SOUL(ControllerState*) {}
void E102D_EFFECT_CTRL(ControllerState*) {}
void E102D_EFFECT_CONTROL_1(ControllerState*) {}
void E102E_EFFECT_CONTROL(ControllerState*) {}
