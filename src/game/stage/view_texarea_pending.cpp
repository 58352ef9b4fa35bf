/*
 * An empty function: calling it uploads nothing and changes no state.
 */
#include "game/stage/view.h"

void texarea_clut_uploads() {}
