#include "game/stage/scene.h"

uint32_t scrfx_pass_b_mode() { return 0; }
