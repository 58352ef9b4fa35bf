// The trail of one colour, in a file of its own so that tests of its callers can record the
// requests in its place.
#include "game/effect/effect_services.h"
#include "game/effect/fx10_fields.h"

int32_t fx10_spawn_trail(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                         uint32_t colour, const Vec4* offset) {
  return fx10::spawn(object, style, anchor, scale, colour, offset) ? 1 : 0;
}
