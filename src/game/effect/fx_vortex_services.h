#pragma once
// The vortex of effect family 18 that carries an enemy away on a rising, funnel-shaped orbit. Its
// family is not built yet: each orbit call is only noted in a small log (the last 32), which
// tests read, and the position stays where it is.
#include <cstdint>

struct GameObject;
struct Vec4;

// One frame of the orbit around vortex `vortex`: the first call (`next` 0) takes the position's
// angle and distance around the centre, each call raises it by `rise` and turns it by the
// vortex's angular speed x `factor`. Answers the orbit angle.
int32_t fx18_aim(GameObject* enemy, uint32_t vortex, uint32_t next, float rise, float factor,
                 Vec4* position);

struct FxVortexCall {
  GameObject* enemy;
  uint32_t vortex, next;
  float rise, factor;
};
inline constexpr uint32_t kFxVortexLog = 32;
struct FxVortexLog {
  FxVortexCall calls[kFxVortexLog];
  uint32_t count;  // all calls since the last clear; the log keeps the first 32
};
const FxVortexLog& fx_vortex_log();
void fx_vortex_log_clear();
