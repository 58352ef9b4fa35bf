#pragma once
// The kind-0xa5 part an enemy throws at its target.
struct GameObject;

// A free part at the thrower's model joint 23, aimed at its target's model joint 0 with speed
// 24; nothing when the part cannot be made.
void wpa5_spawn(GameObject* thrower);
