/*
 * Accepts the colour fill, pass 3, image pass and shake calls and ignores them, changing no state.
 */
#include "game/screenfx/screenfx_services.h"

void screfc_colour_fill_set(int32_t, uint8_t, uint8_t, uint8_t, int32_t) {}
void screfc_colour_fill_off() {}
void screfc_pass3_set(uint8_t) {}
void screfc_pass3_off() {}
void screfc_image_pass_set(Camera*, float, float, float, float, uint32_t, uint32_t, uint32_t) {}
void screfc_image_pass_off() {}
void screfc_shake_stop() {}
