// The screen filter's passes and the stage slots' fog packets are recorded, in place of their
// stand-ins.
#include "fog_doubles.h"

#include "game/screenfx/screenfx_services.h"
#include "game/stage/fog_view.h"

namespace fog_doubles {
Calls& calls() {
  static Calls c;
  return c;
}
}  // namespace fog_doubles

void screfc_colour_fill_set(uint8_t zero, uint8_t r, uint8_t g, uint8_t b, uint8_t p) {
  fog_doubles::calls().fill = {true, zero, r, g, b, p};
}
void screfc_colour_fill_off() { fog_doubles::calls().fill = {}; }
void screfc_pass3_set(uint8_t) {}
void screfc_pass3_off() {}
void screfc_image_pass_set(const Vec4*, float, float, float, float, uint16_t, uint16_t, uint8_t) {}
void screfc_image_pass_off() {}
void screfc_shake_stop() {}
void scr_set_fog_colour_both(int32_t slot) { fog_doubles::calls().slots.push_back(slot); }
