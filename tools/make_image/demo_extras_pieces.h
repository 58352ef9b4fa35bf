#pragma once
// The extras menu's pieces, which the title's texture set carries beside the title's own: its
// texture 2 (the header plate, the row bar's three parts, the backdrop tile and the unseen badge)
// and its texture 3 (the row bullets, the choice arrow and the selected row's glow).
#include <cstdint>
#include <string_view>
#include <vector>

#include "demo_palette.h"
#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr std::string_view kExtrasHeader = "EXTRAS";
// Where the extras menu cuts the header plate from texture 2, and its size.
inline constexpr uint32_t kExtrasHeaderW = 200, kExtrasHeaderH = 38;

// A piece texture: its size (log2), texels and palettes.
struct PieceTexture {
  uint8_t width_log2, height_log2;
  fixture::Bytes texels;
  std::vector<Palette8> palettes;
};
PieceTexture extras_pieces();   // texture 2
PieceTexture extras_bullets();  // texture 3

// Palette 0 of texture 2 (R, G, B, A) at index n: 1 the plate, 2 its text, 3 the bar, 4 and 5
// the tile's ground and rim, 6 the badge.
std::array<uint8_t, 4> extras_piece_colour(uint8_t n);

// The header plate as palette 0 gives it: kExtrasHeaderW x kExtrasHeaderH pixels of R, G, B.
std::vector<uint8_t> extras_header_rgb();

}  // namespace demo_image
