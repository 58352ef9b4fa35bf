#pragma once
// The HUD's two sheets in the resident data file: the main sheet (texture id 14), whose
// rectangles the HUD's layout records name, and the glow sheet (id 523) its glowing orbs use.
#include <array>
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kHudSheetId = 14, kHudGlowId = 523;
inline constexpr uint32_t kHudSheetSize = 256, kHudGlowSize = 32;
inline constexpr uint32_t kHudPalettes = 9;

// The main sheet's texel indices. Every palette gives 1 (the outline) and 5-7 (the neutral
// greys the bars, digits and icons are made of) the same colour, but the orbs' palette 3 its
// darker greys; 2-4 (a frame's light edge, its metal and its translucent trough) take the
// palette's tint. 0 is clear.
enum HudTexel : uint8_t {
  kHudClear,
  kHudOutline,
  kHudLight,
  kHudMetal,
  kHudTrough,
  kHudFull,
  kHudBright,
  kHudShade,
};

// Where the pictures lie on the main sheet, in texels (x, y, width, height).
struct HudPicture {
  uint32_t x, y, w, h;
};
inline constexpr HudPicture kHudMainFrame{0, 64, 176, 48}, kHudShortFrame{0, 112, 176, 36},
    kHudBarFill{0, 160, 8, 8}, kHudColumnFill{8, 160, 8, 8};

// The main sheet (8-bit indices, row 0 at the top) and its palettes (R, G, B, A, alpha 0x80
// opaque), entries 0-7 of each.
std::vector<uint8_t> hud_sheet_texels();
std::array<uint8_t, 4> hud_palette_colour(uint32_t palette, uint8_t index);

// Both sheets as type-128 chunks of the resident file.
std::vector<fixture::Chunk> hud_sheet_chunks();

}  // namespace demo_image
