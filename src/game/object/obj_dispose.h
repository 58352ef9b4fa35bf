#pragma once
// The death-effect record of enemies (the dispose record of the object head) and the enemy
// words behind the hit attribute flags.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kDisposeFrames = 60;
inline constexpr uint16_t kDisposeAlpha = 128;

// Phase 0, no vertex copy, the words cleared, parameter a and the value stored, 60 frames to
// run at alpha 128.
void obj_dispose_setup(GameObject* o, uint16_t param_a, uint16_t value);
// The four enemy words cleared when an enemy is set up; the third becomes -1.
void obj_aux420_clear(GameObject* o);
