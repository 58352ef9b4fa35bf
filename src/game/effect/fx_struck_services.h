#pragma once
// The struck effects of families 21 and 23 that enemy hit handling spawns. Their families are
// not built yet: each call is only noted in a small log (the last 32), which tests read.
#include <cstdint>

struct GameObject;

void fx23_spawn_struck(GameObject* enemy);
void fx21_spawn_on_enemy(GameObject* enemy);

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
