#pragma once
// em2a (kind code 0x2a): a small flying pest that hovers with a random bob, chooses a host (the
// player or the nearest suitable enemy), flies to one of its joints, clings there draining the
// player's hit points when the host is the player, flies off and chooses again.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kEm2aKind = 0x2a;

// The kind work, at the front of the enemy's extra work.
struct Em2aKindWork {
  uint8_t bob_mode;  // hover mode 0-6
  uint8_t pad0;
  uint16_t bob_angle;  // 12-bit phase of the bob
  float bob_amp;
  float leave_dist;  // from the attach point, where the flight away ends
  float rise_left;   // height still to climb in bob mode 6
  Vec4 attach_point;  // target_point points here
  uint16_t fly_pitch, fly_yaw;
  uint32_t host;  // console address of the host (the player or an enemy), 0 none
  Vec4 fly_vel;   // the flight step in the pest's own frame
};
// The enemy's kind work; a zeroed stand-in (reported once) for an enemy without extra work.
Em2aKindWork& em2a_kw(GameObject* enemy);
GameObject* em2a_host(GameObject* enemy);

void em2a_init(GameObject* enemy);
void em2a_main(GameObject* enemy);
void em2a_draw_cb(GameObject* enemy);
// 1 when a hit was taken.
int32_t em2a_hit_step(GameObject* enemy);
void em2a_think(GameObject* enemy);
// The host choice of each think: the player on its chance, else the nearest eligible enemy,
// else the player while it lives; null for none.
GameObject* em2a_choose_host(GameObject* enemy);
// Whether an enemy may be a host.
bool em2a_eligible(const GameObject* candidate);
// The attach point on the host's joint, or the host dropped when it is ending.
void em2a_attach_update(GameObject* enemy);
void em2a_appear(GameObject* enemy);
void em2a_latch(GameObject* enemy);
void em2a_react(GameObject* enemy);
void em2a_bob(GameObject* enemy);
// Bob mode 5: 200 to climb, 3 a frame.
void em2a_climb(GameObject* enemy);
