#pragma once
// What the shared action steps need of the player and of the model drawing that their owners do
// not give yet (see the pending list). Each lives in a file of its own, so that a test can script
// it in its place.
#include <cstdint>

struct GameObject;
struct Mat4;

// The player's hold flag: it holds an enemy now.
bool enemy_player_hold_flag(GameObject* player);
// The emerging draw mode of the enemy's model and its children's: every part draws against the
// reference (the inverted emerging matrix); and the return to the normal draw.
void enemy_emerge_draw(GameObject* enemy, const Mat4& reference);
void enemy_normal_draw(GameObject* enemy);
