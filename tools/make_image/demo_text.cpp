#include "demo_text.h"

#include "demo_font.h"
#include "demo_palette.h"
#include "demo_sound.h"
#include "fixtures/message_bank_builder.h"

#include <cstdlib>
#include <string>

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
constexpr uint8_t kPage0Prefix = 0xfa;
constexpr uint8_t kTextureKindFont = 10;
constexpr uint8_t kInk = 1;

// The katakana of the options menu's built-in row labels, 5 x 7 dots each, at the indices the
// formatter's Japanese table gives their two-byte codes.
struct Kana {
  uint8_t index;
  const char* rows[kFontH];
};
constexpr Kana kKana[] = {
    {0xa8, {".###.", ".....", "#####", "....#", "...#.", "..#..", "##..."}},  // ra
    {0x63, {"....#", "...#.", "..##.", ".#.#.", "...#.", "...#.", "...#."}},  // i
    {0x87, {".#...", ".#...", ".##..", ".#.#.", ".#...", ".#...", ".#..."}},  // to
    {0xa1, {"#####", "..#..", "#####", "..#..", "..#..", "..#.#", "...##"}},  // mo
    {0xb2, {".....", ".....", ".....", "#####", ".....", ".....", "....."}},  // long vowel
    {0x88, {"#..#.", "#...#", "##...", "#.#..", "#....", "#....", "#...."}},  // do
    {0x6a, {"..#..", "#####", "..#.#", "..#.#", ".#..#", ".#..#", "#..##"}},  // ka
    {0x7d, {"#..#.", "#...#", ".#..#", "....#", "...#.", "..#..", "##..."}},  // zo
    {0x65, {"..#..", "#####", "#...#", "....#", "...#.", "..#..", "##..."}},  // u
    {0x72, {".....", "#####", "....#", "....#", "....#", "#####", "....."}},  // ko
    {0xae, {"#....", ".#..#", "....#", "....#", "...#.", "..#..", "##..."}},  // n
    {0xac, {".....", "#####", "#...#", "#...#", "#...#", "#####", "....."}},  // ro
};
constexpr uint8_t kTimesIndex = 0xcb;

bool page0_ink(uint8_t index, uint32_t col, uint32_t row) {
  if (index <= 9) return font_ink(char('0' + index), col, row);
  if (index == kTimesIndex) return font_ink('x', col, row);
  for (const Kana& k : kKana)
    if (k.index == index) return col < kFontW && row < kFontH && k.rows[row][col] == '#';
  return false;
}

// A page of 16 columns of cells: each glyph's dots at kGlyphScale texels, from its cell's
// (glyph_left, glyph_top).
fixture::Bytes page_texels(uint8_t prefix, uint32_t width, uint32_t height) {
  const uint32_t cell = prefix == kPage0Prefix ? kPage0Cell : kLatinCell;
  fixture::Bytes out(size_t(width) * height, 0);
  for (uint32_t index = 0; index < 256; ++index) {
    const uint32_t x0 = (index & 15) * cell + glyph_left(prefix);
    const uint32_t y0 = (index >> 4) * cell + glyph_top(prefix);
    for (uint32_t y = 0; y < kFontH * kGlyphScale; ++y)
      for (uint32_t x = 0; x < kFontW * kGlyphScale; ++x) {
        if (x0 + x >= width || y0 + y >= height) continue;
        if (page_glyph_ink({prefix, uint8_t(index)}, x / kGlyphScale, y / kGlyphScale))
          out[size_t(y0 + y) * width + x0 + x] = kInk;
      }
  }
  return out;
}

Palette8 font_palette() {
  Palette8 p{};
  p[kInk] = {100, 100, 100, 0x80};
  return p;
}

// The options pictures: one 256 x 256 texture whose pieces the menu cuts out by fixed
// rectangles: the title plate at (0, 0), the row bars' strip at v 64, the highlight's at v 96,
// the dim and bright bullets at (0, 128) and (32, 128), the arrows at (64, 128) and (96, 128),
// and the backdrop tile at (0, 160).
enum : uint8_t { kClear, kTitleInk, kPlate, kBar, kHighlight, kBullet, kArrow, kBackdrop };
static_assert(kPlate == kOptionsPlate && kBar == kOptionsBar && kBackdrop == kOptionsBackdrop);
constexpr std::string_view kOptionsTitle = "OPTIONS";
constexpr uint32_t kTitleScale = 4;

fixture::Bytes options_texels() {
  constexpr uint32_t kSize = 256;
  fixture::Bytes out(size_t(kSize) * kSize, kClear);
  auto fill = [&](uint32_t u, uint32_t v, uint32_t w, uint32_t h, uint8_t c) {
    for (uint32_t y = v; y < v + h; ++y)
      for (uint32_t x = u; x < u + w; ++x) out[size_t(y) * kSize + x] = c;
  };
  fill(0, 0, 200, 38, kPlate);
  const int32_t tx = int32_t(200 - text_width(kOptionsTitle, kTitleScale)) / 2;
  const int32_t ty = int32_t(38 - kFontH * kTitleScale) / 2;
  for (uint32_t y = 0; y < 38; ++y)
    for (uint32_t x = 0; x < 200; ++x)
      if (text_ink(kOptionsTitle, kTitleScale, int32_t(x) - tx, int32_t(y) - ty))
        out[size_t(y) * kSize + x] = kTitleInk;
  fill(0, 64, 120, 25, kBar);
  fill(0, 96, 160, 27, kHighlight);
  // Bullets: discs of radius 6 in 17 x 19.
  for (uint32_t u : {0u, 32u})
    for (int32_t y = 0; y < 19; ++y)
      for (int32_t x = 0; x < 17; ++x)
        if ((x - 8) * (x - 8) + (y - 9) * (y - 9) <= 36)
          out[size_t(128 + y) * kSize + u + x] = kBullet;
  // Arrows: triangles in 18 x 21, pointing left and right.
  for (int32_t y = 0; y < 21; ++y)
    for (int32_t x = 0; x < 18; ++x) {
      const int32_t half = std::abs(y - 10);
      if (x >= 3 + half && x < 15) out[size_t(128 + y) * kSize + 64 + x] = kArrow;
      if (17 - x >= 3 + half && x > 2) out[size_t(128 + y) * kSize + 96 + x] = kArrow;
    }
  fill(0, 160, 64, 64, kBackdrop);
  return out;
}

fixture::Bytes secondary_bank() {
  fixture::MessageGroupSpec group(55);
  for (const OptionText& t : kOptionTexts) group[t.number] = latin_codes(t.text);
  group[53] = question_codes(kDefaultsQuestion, kDefaultsChoices[0], kDefaultsChoices[1]);
  return fixture::message_bank({{latin_codes("OPTIONS")}, group});
}

}  // namespace

bool page_glyph_ink(PageGlyph g, uint32_t col, uint32_t row) {
  if (g.prefix == kPage0Prefix) return page0_ink(g.index, col, row);
  if (g.prefix == kLatinPrefix) return g.index < 0x60 && font_ink(char(g.index + 0x20), col, row);
  return false;
}

fixture::Bytes question_codes(std::string_view line, std::string_view first,
                              std::string_view second) {
  // The line, the two choices on the lines below, and the escape that asks (17, one that can be
  // cancelled) with the choices' offsets from the text's origin.
  fixture::Bytes q = latin_codes(line);
  for (std::string_view c : {first, second}) {
    q.insert(q.end(), {0xf2, 0x14});
    const fixture::Bytes choice = latin_codes(std::string("  ") + std::string(c));
    q.insert(q.end(), choice.begin(), choice.end());
  }
  q.insert(q.end(), {0xf3, 17, 2, 0, 0, 0, 20, 0, 0, 0, 40});
  return q;
}

fixture::Bytes latin_codes(std::string_view text) {
  fixture::Bytes out;
  for (char c : text) out.insert(out.end(), {kLatinPrefix, uint8_t(uint8_t(c) - 0x20)});
  return out;
}

std::vector<fixture::Chunk> font_page_chunks() {
  std::vector<fixture::Chunk> out;
  const Palette8 palette = font_palette();
  // Page kind 1 (slot 0): 256 x 256; page kind 2 (slot 1): 16 columns of 20 texels, six rows.
  fixture::TexSetSpec page0;
  page0.textures = {{8, 8, kPsmt8, 0, 1}};
  page0.images = {page_texels(kPage0Prefix, 256, 256)};
  out.push_back({.type = 128,
                 .id = kTextureKindFont | 1u << 8,
                 .bytes = texture_set_with_palettes(page0, {{palette}})});
  out.push_back(latin_font_page_chunk(2));
  return out;
}

fixture::Chunk latin_font_page_chunk(uint32_t page_kind) {
  fixture::TexSetSpec latin;
  latin.textures = {{9, 7, kPsmt8, 0, 1}};
  latin.images = {page_texels(kLatinPrefix, 512, 128)};
  return {.type = 128,
          .id = kTextureKindFont | page_kind << 8,
          .bytes = texture_set_with_palettes(latin, {{font_palette()}})};
}

std::array<uint8_t, 4> options_colour(uint8_t index) {
  static constexpr uint8_t kColours[8][4] = {
      {0, 0, 0, 0},       {124, 112, 40, 0x80}, {20, 28, 64, 0x80},  {24, 36, 56, 0x80},
      {40, 48, 72, 0x80}, {90, 90, 90, 0x80},   {110, 90, 40, 0x80}, {8, 14, 30, 0x80}};
  const uint8_t* c = index < 8 ? kColours[index] : kColours[0];
  return {c[0], c[1], c[2], c[3]};
}

fixture::Bytes config_ldt() {
  Palette8 palette{};
  for (uint8_t n = 0; n < 8; ++n) palette[n] = options_colour(n);
  fixture::TexSetSpec set;
  set.textures = {{8, 8, kPsmt8, 0, 1}};
  set.images = {options_texels()};
  return fixture::link_container({
      {.type = 128, .id = kOptionsSetId, .bytes = texture_set_with_palettes(set, {{palette}})},
      {.type = 40, .id = 1, .bytes = secondary_bank()},
      options_sound_chunk(),
  });
}

}  // namespace demo_image
