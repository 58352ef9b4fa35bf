/*
 * Holds the scene's sway oscillator and resets its activity and outputs.
 */
#include "class/c_sway.h"

SwayOscillator scene_sway{};

void sway_clear() {
  scene_sway.active = 0;
  scene_sway.output_a = Vec4{};
  scene_sway.output_b = Vec4{};
}
