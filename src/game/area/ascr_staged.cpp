// What several of stage D's halls share.
#include "game/area/ascr_staged.h"

#include <initializer_list>

#include "game/effect/overlay.h"

void ascr_staged_overlays() {
  for (uint32_t preset : {7u, 8u, 11u}) effect_overlay_setup(preset);
}
