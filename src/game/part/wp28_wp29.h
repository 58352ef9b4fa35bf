#pragma once
// The twin-bladed weapon of the type-3 character and of the companion sb03 (part kind 0x28): two
// blade volumes, two wide sweeps and a body volume on the owner's joint 18, with two trails; and
// the companion sb05's two invisible hit carriers on its joints 13 and 3 (kind 0x29).
struct GameObject;

void wp28_run(GameObject* part);
void wp29_run(GameObject* part);
