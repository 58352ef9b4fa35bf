/*
 * Defines the text system's set-up and frame step as empty functions.
 */
#include "game/menu/text_system.h"

void moji_init() {}
void moji_frame() {}
