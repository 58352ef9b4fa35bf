#pragma once
// The hero's weapons 57 and 58 (part kinds 0x39 and 0x3a): held in the hand, they open their trail
// and attack windows from the owner's motion keys and strike with the row of its action code.
struct GameObject;

void wp39_run(GameObject* part);
void wp3a_run(GameObject* part);
