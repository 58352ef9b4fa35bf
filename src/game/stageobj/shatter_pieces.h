#pragma once
// What the shattering kinds share about their flying pieces.
#include <cstdint>

struct GameObject;
struct ModelJoint;
struct FallPiece;

inline constexpr uint16_t kJointFromAngles = 8;

// The in-place generator's next value (word A), bits 8 and up.
uint32_t shatter_draw();
// +1 or -1 by bit 0 of the second of two draws.
int16_t shatter_sign();
// Frees the joint from its parent: it is built from its own angles (the object's) and its
// translation, which is moved into the world by the object's yaw and position.
void shatter_release(GameObject* object, ModelJoint* joint);
// One frame of flight: translation by the velocity, gravity into its y, the spins into the
// angles, the rotation rebuilt.
void shatter_fly(ModelJoint* joint, FallPiece& piece);
