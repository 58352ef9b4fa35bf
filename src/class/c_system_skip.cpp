/*
 * Defines the SkipDraw byte, which is zero at start-up.
 */
#include "class/c_system.h"

uint8_t SkipDraw = 0;
