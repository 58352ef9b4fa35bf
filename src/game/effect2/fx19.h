#pragma once
// Effect family 19: the hero's slash streaks on a struck character (with rings, flashes and the
// finisher's burst of rays) and the glints on the player's kind-1 part.
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx19_main(EffectInstance* effect);

// The slash of a struck level: bit 0x80 the finisher (two wide slashes and the burst), bit 0x40
// the straight slash, else the curved slash of the level's direction for the weapon mode.
void fx19_spawn_struck(GameObject* object, uint8_t level);
// Two glints on the player's kind-1 part (key 1); the last one made, null without the part.
EffectInstance* fx19_spawn_player_pair();
