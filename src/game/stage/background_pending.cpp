/*
 * Keeps the background marked hidden and draws nothing.
 */
#include "game/stage/background.h"

BgState g_BgState;

void bg_init() {
  g_BgState.hidden |= 0x3;
  g_BgState.shown &= ~0x3u;
}

void bg_frame_render() {}
