#pragma once
// The tongue (part kind 0xde) that an em27 lets down 300 units from its joint 2.
#include <cstdint>

struct GameObject;
struct PartObject;

// The tongue in the frame of the enemy model's joint 2 (its root without that joint); null when
// none could be made.
PartObject* wpde_spawn(GameObject* enemy);
