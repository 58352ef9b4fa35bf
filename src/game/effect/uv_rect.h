#pragma once
// The texture rectangles of the screen layers are the scroll-layer list's records: they are
// defined with the list, which the effect layer hands its layers to.
#include "game/menu/scroll_layer.h"
#include "game/menu/scroll_layer_rect.h"
