// The colour-correction fade that area 0x111 and the summoner share: six colours that walk
// toward a COLOR CORRECTION module's colours, applied to the last such module once a frame.
#include "game/area/ascr_111.h"

namespace {

ColourCorrectionFade g_fade;

}  // namespace

ColourCorrectionFade& ascr_colour_fade() { return g_fade; }

void ascr_111_fade_reset() {
  for (uint32_t c = 0; c < kFadeColours; ++c)
    for (uint32_t k = 0; k < 3; ++k) {
      g_fade.current[c][k] = 0.0f;
      g_fade.step[c][k] = 0.0f;
    }
  g_fade.frames = 0;
  ascr_color_correction_fade(1, 1);
}

void ascr_111_fade_apply() {
  if (g_fade.frames > 0) {
    --g_fade.frames;
    for (uint32_t c = 0; c < kFadeColours; ++c)
      for (uint32_t k = 0; k < 3; ++k) g_fade.current[c][k] += g_fade.step[c][k];
  }
  // The module layout does not name the pass byte and the six colour triples yet: the colours
  // stay in the block (see PENDING).
}

// Stand-in (see PENDING): the module list has no COLOR CORRECTION modules yet, so no fade is
// started, as when fewer than five such modules are found.
void ascr_color_correction_fade(uint8_t, int32_t) {}
