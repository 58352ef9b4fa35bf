/*
 * Looks up bits per pixel with a switch, so storage modes of equal size share one case line.
 */
#include "shell/misc.h"

#include "shell/dbg_output.h"

uint32_t MiscBitsPerPixel(uint32_t psm) {
  switch (psm) {
    case 0: case 48: return 32;
    case 1: case 49: return 24;
    case 2: case 10: case 50: case 58: return 16;
    case 19: case 27: return 8;
    case 20: case 36: case 44: return 4;
    default:
      DBG_REPORT_ONCE("misc", 88);
      return 0;
  }
}
