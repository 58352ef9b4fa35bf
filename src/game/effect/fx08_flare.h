#pragma once
// The lens flare's shared work record: every flare draws from the rows its last set-up copied.
#include <cstdint>

#include "game/effect/fx08_tables.h"

struct EffectInstance;

namespace fx08 {

struct FlareElement {
  int32_t x, y;  // centre in whole pixels of the 4096-wide drawing space
  FlareRow row;
  int32_t fade_step;
};
struct FlareWork {
  FlareElement elements[kFlareElements];
};
FlareWork& flare_work();

// Copies the flare's style into the work record, with fade steps and element positions.
void flare_setup(EffectInstance* e);

}  // namespace fx08

// The draw of flares and flashes.
void fx08_flare_draw(EffectInstance* e);
