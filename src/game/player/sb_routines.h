#pragma once
// The class-1 routines: the dispatcher the object update calls once a frame for every companion,
// its five routines, the release hook and the lock-on hook the hit pass runs after the hit test.
#include <cstdint>

struct GameObject;

void sb_routine_init(GameObject* o);
void sb_routine_main(GameObject* o);
void sb_routine_end(GameObject* o);
void sb_routine_free(GameObject* o);
void sb_unlink_hook(GameObject* o);
void sb_lockon_hook(GameObject* o);

// Installs the class's dispatcher and release hook in the object manager (program start-up).
void sb_class_install();

inline constexpr float kSbEngageRange = 500.0f;
inline constexpr float kSbModelRadius = 200.0f;
inline constexpr uint8_t kSbAttackLevel = 100;
