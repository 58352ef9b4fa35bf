#pragma once
// What the text system prints on the made folder: two font pages drawn from the block font and
// the options file ("Etc\config_j.ldt") with the options menu's pictures, its texts (the
// secondary message bank) and its sounds.
//
// Font page 0 (page kind 1, 16 x 16 cells) holds the glyphs the formatter's Japanese table
// names for the digits, the space, the times sign and the katakana of the options menu's own
// row labels, each at its table index. Font page 2 (page kind 2, glyph prefix 0xFC, 20 x 20
// cells) holds the capital letters in ASCII order from 0x20: the made texts are spelt in them.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kPage0Cell = 16, kLatinCell = 20;
inline constexpr uint8_t kLatinPrefix = 0xfc;
// Texels a font dot, on both pages.
inline constexpr uint32_t kGlyphScale = 2;

// A glyph of a font page: the page's prefix and the index; the dots it shows.
struct PageGlyph {
  uint8_t prefix, index;
};
// Whether dot (col, row) of the glyph is ink; glyphs the pages do not draw have none.
bool page_glyph_ink(PageGlyph g, uint32_t col, uint32_t row);
// Where the glyph's 5 x 7 dots start inside its cell.
inline uint32_t glyph_left(uint8_t prefix) {
  return ((prefix == 0xfa ? kPage0Cell : kLatinCell) - 10) / 2;
}
inline uint32_t glyph_top(uint8_t prefix) {
  return ((prefix == 0xfa ? kPage0Cell : kLatinCell) - 14) / 2;
}

// Text in capitals, digits and spaces as glyph codes of the Latin page.
fixture::Bytes latin_codes(std::string_view text);
// A question of a message window: its line, then the two choices a line each below it.
fixture::Bytes question_codes(std::string_view line, std::string_view first,
                              std::string_view second);

// The font pages' chunks (texture sets of kind 10), for the resident data file.
std::vector<fixture::Chunk> font_page_chunks();
// The Latin page as a font page of the given page kind.
fixture::Chunk latin_font_page_chunk(uint32_t page_kind);

// The options menu's texts, by string number of group 1 of the secondary bank.
struct OptionText {
  uint32_t number;
  std::string_view text;
};
inline constexpr OptionText kOptionTexts[] = {
    {15, "SUBTITLES"},
    {18, "MUSIC"},
    {19, "SOUND"},
    {24, "EXIT"},
    {30, "ON"},
    {31, "OFF"},
    {36, "DEFAULTS"},
    {37, "SHOW THE EVENT SUBTITLES"},
    {40, "PLAY THE MUSIC"},
    {41, "PLAY THE SOUND EFFECTS"},
    {46, "BACK TO THE TITLE"},
    {47, "RESTORE THE DEFAULTS"},
    {54, "DEFAULTS RESTORED"},
};
// Message 53 asks whether to restore the defaults: a line, then the two choices.
inline constexpr std::string_view kDefaultsQuestion = "RESTORE THE DEFAULTS";
inline constexpr std::string_view kDefaultsChoices[2] = {"YES", "NO"};

// The options pictures' set (VRAM area 7 takes the options file's sets).
inline constexpr uint32_t kOptionsSetId = 0x10e;
// Palette colours of the options pictures by index (R, G, B, A).
std::array<uint8_t, 4> options_colour(uint8_t index);
// The palette indices of the title plate, the row bars and the backdrop tile.
inline constexpr uint8_t kOptionsPlate = 2, kOptionsBar = 3, kOptionsBackdrop = 7;

// The options file.
fixture::Bytes config_ldt();

}  // namespace demo_image
