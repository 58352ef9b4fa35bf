#include "game/stage/fog_view.h"

float g_FogDistance = 1000000.0f;
