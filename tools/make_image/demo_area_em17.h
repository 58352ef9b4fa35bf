#pragma once
// The armoured giant (enemy kind 0x17) of the made area: its file, a figure of its own skeleton
// in armour plates that break away, its motions and the weapon part it carries.
#include <vector>

#include "demo_image.h"

namespace demo_area {

fixture::Bytes em17_ldt();
// The textures of the whole-game effect banks (0 and 6) its effect data draws from that no
// other file carries; the game data file holds them, as whole-game effect banks look their
// textures up in the resident VRAM area.
std::vector<fixture::Chunk> em17_game_looks();

}  // namespace demo_area
