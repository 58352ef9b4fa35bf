#include "game/effect/uv_rect.h"

// Stands in for the scroll layers' own list until they are built.
UvRectList g_ScrollLayers;
