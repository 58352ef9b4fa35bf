#pragma once
// What type 2 asks of the weapon parts' code not built yet (a least body listed in PENDING).
struct GameObject;

// Hangs the weapon-36 part's model back on the kind-42 part.
void wp2a_attach_wp24(GameObject* player);
