// One beacon over a place by a style byte: bit 7 a fading beacon (mode 2 + bit 6) that does not
// wait, else a waiting one (mode = bit 6); bit 5 the sounds; bits 0-1 the colour.
#include "game/effect/effect_services.h"
#include "game/effect/fx11_beacon.h"

void fx11_spawn_glint(const Vec4* position, uint8_t style) {
  fx11::BeaconSetup s;
  const uint8_t b6 = (style >> 6) & 1;
  if (style & 0x80) {
    s.mode = uint8_t(2 + b6);
    s.flag_wait = 0;
  } else {
    s.mode = b6;
    s.flag_wait = 1;
  }
  if (style & 0x20) {
    s.sound = 0;
    s.sound_bits = 7;
  } else {
    s.sound = 0xff;
    s.sound_bits = 4;
  }
  s.colour = style & 3;
  fx11::spawn_beacon(*position, s);
}
