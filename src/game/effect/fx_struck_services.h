#pragma once
// The struck effect of family 25 that enemy hit handling spawns. Its family is not built yet:
// each call is only noted in a small log (the last 32), which tests read.
#include <cstdint>

struct GameObject;

void fx25_spawn_struck(GameObject* enemy, uint8_t variant, uint8_t level);

struct FxStruckCall {
  uint8_t family;
  uint8_t variant;
  uint8_t level;
  GameObject* enemy;
};
inline constexpr uint32_t kFxStruckLog = 32;
struct FxStruckLog {
  FxStruckCall calls[kFxStruckLog];
  uint32_t count;  // all calls since the last clear; the log keeps the first 32
};
const FxStruckLog& fx_struck_log();
void fx_struck_log_clear();
