#pragma once
// What the two throws by the player share: the set-up, the slide to or from the landing point
// and the landing.
#include <cstdint>

struct GameObject;

namespace special {

inline constexpr uint8_t kThrowForward = 99, kThrowPlace = 100, kThrowBack = 101;
inline constexpr float kThrowLanding = 253.39713f;
inline constexpr float kThrowBackStart = -253.4f;
inline constexpr float kThrowPlacement = 264.01895f;

// The set-up of either throw once its motion has started.
void throw_setup(GameObject* enemy);
// The point at that distance ahead of the player, along the player's yaw.
void throw_point_ahead(GameObject* enemy, float distance, float* x, float* z);
// move_vel in x and z: from the enemy's position to the point over the slide's 15 frames.
void throw_slide_to(GameObject* enemy, float x, float z);
// The slide on a frame whose motion frame lies in 10..24.
void throw_slide_step(GameObject* enemy);
// On the motion's down key: sparks, the voice, the challenge trigger; a live enemy pushes
// again. True on that frame; the caller adds its own shake and rumble.
bool throw_landing(GameObject* enemy);

}  // namespace special
