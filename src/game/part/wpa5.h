#pragma once
// The kind-0xa5 part an enemy throws at its target.
#include <cstdint>

struct GameObject;

// A free part at the owner's model joint 23, aimed at its target's model joint 0 with speed 24;
// needs a target. (Not built yet: the request is only counted, see the pending list.)
void wpa5_spawn(GameObject* owner);
// The requests made so far.
uint32_t wpa5_spawn_requests();
