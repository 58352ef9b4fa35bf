#pragma once
// The minion's projectile (class 4, kind 0x9f) and beam (kind 0x9e) before the attached parts'
// own code exists: each part is made bare, without its flight, sweep or hits, and the call is
// recorded.
#include <cstdint>

struct GameObject;

// The projectile for the owner at speed + a random 0 .. random_range - 1; null when none was made.
GameObject* wp9f_launch(GameObject* owner, uint32_t random_range, float speed);
// The beam part along the owner's aim; null when none was made.
GameObject* wp9e_spawn(GameObject* owner);

struct Em30PendingCalls {
  uint32_t launches = 0;
  uint32_t launch_range = 0;
  float launch_speed = 0.0f;
  uint32_t beams = 0;
  GameObject* owner = nullptr;
};
Em30PendingCalls& em30_pending_calls();
