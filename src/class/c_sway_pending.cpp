/*
 * Provides a sway step that leaves the oscillator as it is.
 */
#include "class/c_sway.h"

void sway_update() {}
