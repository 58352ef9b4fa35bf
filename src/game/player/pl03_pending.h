#pragma once
// What type 3 asks of the weapon parts' code not built yet (a least body listed in PENDING).
struct GameObject;

// The weapon-40 part's effect burst.
void wp28_effect_burst(GameObject* part);
