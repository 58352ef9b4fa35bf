#pragma once
// The arrow part em29 takes to its bow (class 4, kind 0xab), before the attached parts' own code
// exists: the part is made bare, without its flight or its release from the bow, and the call is
// recorded.
#include <cstdint>

struct GameObject;

// The arrow for the archer; null when none could be made.
GameObject* wpab_spawn(GameObject* owner);

struct Em29PendingCalls {
  uint32_t arrow_spawns = 0;
  GameObject* arrow_owner = nullptr;
};
Em29PendingCalls& em29_pending_calls();
