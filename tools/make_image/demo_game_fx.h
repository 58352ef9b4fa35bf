#pragma once
// The whole-game effect banks (0, 2, 5 and 6) of the made game data file: looks every area's
// effects draw from, registered once a game and found with their textures in the resident VRAM
// area.
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

// The frame lists each bank carries (0 to count - 1).
inline constexpr uint32_t kDustLists = 12, kGlowLists = 18, kBodyLists = 10, kLimbLists = 1;

// Paints bank 5's images into the shadow texture it shares (64 x 64 32-bit texels): its left
// half is clear, the shadows sample only their disc on the right.
void paint_body_glow_images(std::vector<uint8_t>& shadow_texels);

// The banks' chunks: the textures of banks 0 and 6, then the effect data of all four. Banks 2
// and 5 draw from the HUD's glow sheet and the shadow texture, which the file must carry before
// these chunks (an effect-data chunk looks its texture up as it registers).
std::vector<fixture::Chunk> game_effect_chunks();

}  // namespace demo_image
