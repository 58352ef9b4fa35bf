/*
 * Appends each wave effect and burst request to a list that lasts for the whole run, drawing
 * nothing; the stored wave pointers are not owned and may outlive their parts.
 */
#include "game/part/wpac.h"

std::vector<PartObject*>& em03_wave_effects_calls() {
  static std::vector<PartObject*> calls;
  return calls;
}
std::vector<Em03WaveBurst>& em03_wave_burst_calls() {
  static std::vector<Em03WaveBurst> calls;
  return calls;
}
void em03_wave_effects(PartObject* wave) { em03_wave_effects_calls().push_back(wave); }
void em03_wave_burst(PartObject* wave, const Vec4& at, const Vec4& direction) {
  em03_wave_burst_calls().push_back({wave, at, direction});
}
