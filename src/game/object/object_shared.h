#pragma once
// Services the kind code of every class shares: the passive model-only step (routine 4), the
// two-level model detail switch, the push (knock-back slide) of an actor, the companion order
// byte and the visibility test.
#include <cstdint>

struct GameObject;

// Routine 4: keeps the object's model animated while an event or the kind holds its logic.
void obj_model_step(GameObject* object);
// The passive step's kind work: the first frame (sub-state 0) and every later one.
void obj_kind_first_frame(GameObject* object);
void obj_kind_frame(GameObject* object);
// The companions' own passive step, run before their passive callback; the companion code
// installs it (none: nothing).
void obj_companion_passive_set(void (*step)(GameObject* object));

// Model detail: state 0 shows model group 2 and hides group 3, state 1 the reverse, unless the
// detail byte is negative; every state then calls the kind's detail hook. The byte is kept.
void obj_lod_set(GameObject* object, int32_t state);
// Near inside 600 units, far beyond 700; between the two the state is kept.
void obj_lod_update(GameObject* object);
// Decides on the 600-unit line alone and applies the state.
void obj_lod_refresh(GameObject* object);
inline constexpr float kLodNearSq = 360000.0f;  // 600 units
inline constexpr float kLodFarSq = 490000.0f;   // 700 units

// Push modes: the low nibble picks the direction (0 away from the last attacker, 1 backwards,
// 2 along the yaw); mode 0 and bit 0x80 decelerate the push to nothing over its frames.
inline constexpr uint8_t kPushFromAttacker = 0;
inline constexpr uint8_t kPushBackwards = 1;
inline constexpr uint8_t kPushForwards = 2;
inline constexpr uint8_t kPushDecelerate = 0x80;

void obj_push_start(GameObject* object, float speed, uint8_t frames, uint8_t mode);
// As obj_push_start, but the speed stays constant.
void obj_push_start_hold(GameObject* object, float speed, uint8_t frames, uint8_t mode);
// One frame of the object's push; the frames left.
int32_t obj_push_step(GameObject* object);
// Ends the push at once (frames 0).
void obj_push_stop(GameObject* object);

// Stores the companion order byte; while the object is still in routine 0 its latch becomes 1.
void obj_set_order_byte(GameObject* object, uint8_t value);
// False while the player's drawing is frozen; else whether the object and its model are shown.
// An object without a model is never visible.
bool obj_is_visible(const GameObject* object);

// Gives the stage scene's cast-shadow items their view of the player, the class lists and the
// child parts.
void obj_scene_casters_install();
