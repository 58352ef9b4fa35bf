#pragma once
// The chain weapons' trail switches (weapon parts 16 and 27, 17, 18 and 21); the flag says the
// character is in its chain hold.
struct GameObject;

void wp10_trail_on(GameObject* part, bool hold);
void wp11_trail_on(GameObject* part, bool hold);
void wp12_trail_on(GameObject* part, bool hold);
void wp15_trail_on(GameObject* part, bool hold);
