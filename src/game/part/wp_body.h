#pragma once
// Parts without a model of their own that turn their owner's body into a weapon: the kick and
// body volumes of the player-side characters (kinds 0x0b and 0x0c) and the body attack of
// dropping, appearing and carried actors (kind 0xff).
#include "game/object/game_object.h"

// Bit 0 of part_flags of a kind-0xff part: a reaction part, which strikes with the stronger rows
// and gives the player a frame of hit-stop when it lands.
inline constexpr uint16_t kWpffReaction = 0x1;

void wp0b_run(GameObject* part);
void wp0c_run(GameObject* part);
void wpff_run(GameObject* part);
