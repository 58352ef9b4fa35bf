#pragma once
// Services the kind code of every class shares: the push (knock-back slide) of an actor and the
// passive model-only step.
#include <cstdint>

struct GameObject;

// One frame of the object's push; the frames left.
int32_t obj_push_step(GameObject* object);
// Ends the push at once (frames 0).
void obj_push_stop(GameObject* object);
// Routine 4: keeps the object's model animated while its logic is held.
void obj_model_step(GameObject* object);
