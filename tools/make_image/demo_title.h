#pragma once
// The made title data ("Etc\title_j.ldt"): one texture set, id 0x1000c, of four 8-bit textures.
// Texture 0 is the 512 x 448 background (in a 512 x 512 image); texture 1 holds the pieces the
// title menu cuts out of it with three palettes: the start prompt's two halves, the cursor bar,
// the five entry texts and the dark band's patch; textures 2 and 3 are the extras menu's pieces
// (demo_extras_pieces.h).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kTitleWidth = 512, kTitleHeight = 448;
inline constexpr uint32_t kTitleSetId = 0x1000c;

// The entry texts, top to bottom, and the start prompt.
inline constexpr std::array<std::string_view, 5> kTitleEntries = {"NEW GAME", "LOAD GAME",
                                                                  "OPTIONS", "EXTRAS", "EXIT"};
inline constexpr std::string_view kStartPrompt = "PRESS START";
// Screen texels a font dot of the entries and of the prompt.
inline constexpr uint32_t kEntryScale = 2, kPromptScale = 3;

// Where a piece's text lies inside its piece (the entry's 192 x 24, the prompt's 512 x 32).
struct TextPlace {
  int32_t x, y;
};
TextPlace entry_text_place(uint32_t entry);
TextPlace prompt_text_place();

// Palette colours (R, G, B, A; at most 127 a component, alpha 0x80 opaque or 0 clear) of the
// pieces' indices: 0 clear, 1 ink, 2 the cursor bar, 3 the prompt's ground (the band's patch).
// Palette 0 draws the prompt, 1 the bar and the entry under the cursor, 2 the other entries and
// the band.
std::array<uint8_t, 4> piece_colour(uint32_t palette, uint8_t index);

// The background as its palette gives it: 512 x 448 pixels of R, G, B bytes, row 0 at the top.
std::vector<uint8_t> title_background_rgb();

// The file.
fixture::Bytes title_ldt();

}  // namespace demo_image
