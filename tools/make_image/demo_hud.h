#pragma once
// The HUD's two sheets in the resident data file: the main sheet (texture id 14), whose
// rectangles the HUD's layout records name, and the glow sheet (id 523) its glowing orbs use.
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kHudSheetId = 14, kHudGlowId = 523;
inline constexpr uint32_t kHudSheetSize = 128, kHudGlowSize = 32;

// The main sheet's texels (R, G, B, A bytes, row 0 at the top).
std::vector<uint8_t> hud_sheet_texels();

// Both sheets as type-128 chunks of the resident file.
std::vector<fixture::Chunk> hud_sheet_chunks();

}  // namespace demo_image
