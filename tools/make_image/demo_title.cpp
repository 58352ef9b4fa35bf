/*
 * Draws the title screen's pictures in code and packs them, with the title's sounds, into one link
 * container. The background and the menu pieces are 8-bit index images, and their colours come
 * from palettes built beside them. The text placement and colour functions serve the drawing here
 * and are also callable from outside, so a change to either moves both together. The extras menu's
 * textures are appended to the same set after these two.
 */
#include "demo_title.h"

#include "demo_extras_pieces.h"
#include "demo_font.h"
#include "demo_palette.h"
#include "demo_sound.h"

#include <algorithm>

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
constexpr uint32_t kPiecesSize = 256;
// Rows 0-63 of the pieces texture hold the prompt, 72-103 the bar, and the entries start at 113.
// Five entries of 24 rows end at 233; a sixth would end at 257, past the 256 rows.
constexpr uint32_t kBarY = 72, kEntriesY = 113, kEntryW = 192, kEntryH = 24, kPitch = 24;
constexpr uint32_t kBarW = 192, kBarH = 32;

// Eight colours in diagonal bands, darker towards the foot, where the menu stands.
constexpr uint8_t kBackground[8][3] = {{20, 30, 70},  {30, 44, 90},  {44, 60, 104}, {62, 40, 96},
                                       {80, 30, 70},  {96, 50, 40},  {70, 70, 30},  {36, 60, 50}};

// Bands are 40 texels wide across and 20 down: x 100, y 50 gives 200 / 40 = band 5.
uint8_t background_index(uint32_t x, uint32_t y) { return uint8_t(((x + 2 * y) / 40) % 8); }

fixture::Bytes background_texels() {
  // The buffer has the 512 rows the texture declares (log2 9); rows from kTitleHeight down stay
  // index 0.
  fixture::Bytes out(size_t(kTitleWidth) * 512, 0);
  for (uint32_t y = 0; y < kTitleHeight; ++y)
    for (uint32_t x = 0; x < kTitleWidth; ++x) out[size_t(y) * kTitleWidth + x] = background_index(x, y);
  return out;
}

fixture::Bytes piece_texels() {
  fixture::Bytes out(size_t(kPiecesSize) * kPiecesSize, 0);
  auto at = [&](uint32_t x, uint32_t y) -> uint8_t& { return out[size_t(y) * kPiecesSize + x]; };
  // The prompt: a 512 x 32 strip whose right half lies under its left half.
  const TextPlace p = prompt_text_place();
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 512; ++x) {
      const bool ink = text_ink(kStartPrompt, kPromptScale, int32_t(x) - p.x, int32_t(y) - p.y);
      // Strip texel (300, 10) lands at (44, 42). The surround is index 3, opaque black in palette
      // 2 alone and clear in the other two.
      at(x % 256, y + 32 * (x / 256)) = ink ? 1 : 3;
    }
  // The cursor bar, with a clear rim of two texels.
  for (uint32_t y = 2; y < kBarH - 2; ++y)
    for (uint32_t x = 2; x < kBarW - 2; ++x) at(x, kBarY + y) = 2;
  for (uint32_t i = 0; i < kTitleEntries.size(); ++i) {
    const TextPlace t = entry_text_place(i);
    for (uint32_t y = 0; y < kEntryH; ++y)
      for (uint32_t x = 0; x < kEntryW; ++x)
        if (text_ink(kTitleEntries[i], kEntryScale, int32_t(x) - t.x, int32_t(y) - t.y))
          at(x, kEntriesY + kPitch * i + y) = 1;
  }
  return out;
}

}  // namespace

TextPlace entry_text_place(uint32_t entry) {
  const uint32_t w = text_width(kTitleEntries[entry], kEntryScale);
  // The cast comes before the halving, so a text wider than its cell gets a negative offset and
  // stays centred: width 200 gives -4.
  return {int32_t(kEntryW - w) / 2, int32_t(kEntryH - kFontH * kEntryScale) / 2};
}

TextPlace prompt_text_place() {
  const uint32_t w = text_width(kStartPrompt, kPromptScale);
  return {int32_t(512 - w) / 2, int32_t(32 - kFontH * kPromptScale) / 2};
}

std::array<uint8_t, 4> piece_colour(uint32_t palette, uint8_t index) {
  static constexpr uint8_t kClear[4] = {0, 0, 0, 0};
  static constexpr uint8_t kColours[3][4][4] = {
      {{0, 0, 0, 0}, {120, 120, 116, 0x80}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, {124, 108, 24, 0x80}, {16, 40, 110, 0x80}, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, {72, 72, 84, 0x80}, {0, 0, 0, 0}, {0, 0, 0, 0x80}},
  };
  // Out-of-range requests give clear; title_ldt relies on this when it fills indices 4-7.
  const uint8_t* c = palette < 3 && index < 4 ? kColours[palette][index] : kClear;
  return {c[0], c[1], c[2], c[3]};
}

std::vector<uint8_t> title_background_rgb() {
  std::vector<uint8_t> out(size_t(kTitleWidth) * kTitleHeight * 3);
  for (uint32_t y = 0; y < kTitleHeight; ++y)
    for (uint32_t x = 0; x < kTitleWidth; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        out[(size_t(y) * kTitleWidth + x) * 3 + c] = kBackground[background_index(x, y)][c];
  return out;
}

fixture::Bytes title_ldt() {
  Palette8 bg{};
  for (size_t n = 0; n < 8; ++n) bg[n] = {kBackground[n][0], kBackground[n][1], kBackground[n][2], 0x80};
  std::vector<Palette8> pieces(3);
  for (uint32_t p = 0; p < 3; ++p)
    for (uint8_t n = 0; n < 8; ++n) pieces[p][n] = piece_colour(p, n);

  fixture::TexSetSpec set;
  set.textures = {{9, 9, kPsmt8, 0, 1}, {8, 8, kPsmt8, 0, 3}};
  set.images = {background_texels(), piece_texels()};
  // Textures, images and palettes are matched by position, and each texture's last field is its
  // palette count, so all three lists must grow together.
  std::vector<std::vector<Palette8>> palettes = {{bg}, pieces};
  // Textures 2 and 3: the extras menu's pieces.
  for (const PieceTexture& t : {extras_pieces(), extras_bullets()}) {
    set.textures.push_back({t.width_log2, t.height_log2, kPsmt8, 0, uint8_t(t.palettes.size())});
    set.images.push_back(t.texels);
    palettes.push_back(t.palettes);
  }
  // The title's sounds come with it, after the pictures.
  return fixture::link_container(
      {{.type = 128, .id = kTitleSetId, .bytes = texture_set_with_palettes(set, palettes)},
       title_sound_chunk()});
}

}  // namespace demo_image
