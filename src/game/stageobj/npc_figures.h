#pragma once
// The room figures' kind routines (kinds 0x02, 0x03, 0x04, 0x06, 0x07, 0x0a, 0x0b and 0x0c),
// and the collision the standing characters share.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// A probe from 170 above to 200 below, a body of radius 50 (150 up, 50 down) in the character's
// extra work, and collision sphere 0.
void npc_standard_collision(GameObject* object);
inline constexpr uint32_t kStandardCollisionMask = 0x1f001100;
inline constexpr Vec4 kStandardSphere{50.0f, 190.0f, 0.0f, 1.0f};
// The same body with the character's own collision mask and sphere size, the body that many bytes
// into the extra work.
void npc_character_collision(GameObject* object, uint32_t mask, const Vec4& sphere,
                             uint32_t body_offset = 0);

void npc02_init(GameObject* object);
void npc02_main(GameObject* object);
void npc03_init(GameObject* object);
void npc03_main(GameObject* object);
void npc04_init(GameObject* object);
void npc04_main(GameObject* object);
// Kind 0x04's step while an event holds it.
void npc04_post(GameObject* object);
void npc06_init(GameObject* object);
void npc06_main(GameObject* object);
void npc07_init(GameObject* object);
void npc07_main(GameObject* object);
void npc0a_init(GameObject* object);
void npc0a_main(GameObject* object);
void npc0b_init(GameObject* object);
void npc0b_main(GameObject* object);
void npc0c_init(GameObject* object);
void npc0c_main(GameObject* object);
