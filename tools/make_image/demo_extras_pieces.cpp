#include "demo_extras_pieces.h"

#include <cstdlib>

#include "demo_font.h"

namespace demo_image {
namespace {

constexpr uint32_t kPiecesW = 256, kPiecesH = 128;
constexpr uint32_t kBulletsW = 128, kBulletsH = 64;
constexpr uint32_t kHeaderScale = 4;
// Where the menu's draw cuts them (texture 2): the bar's parts in one strip, the tile, the badge.
constexpr uint32_t kBarU = 72, kBarV = 48, kBarW = 128, kBarH = 26;
constexpr uint32_t kTileU = 0, kTileV = 48, kTile = 64;
constexpr uint32_t kBadgeU = 80, kBadgeV = 81, kBadgeW = 18, kBadgeH = 9;
// Texture 3: the bullets (selected at v 0, others at v 20), the arrow, the glow's strip.
constexpr uint32_t kBulletW = 17, kBulletH = 19, kArrowU = 37, kArrowW = 18, kArrowH = 21;
constexpr uint32_t kGlowU = 64, kGlowW = 51, kGlowH = 30;

constexpr std::array<std::array<uint8_t, 4>, 7> kPieceColours = {{{0, 0, 0, 0},
                                                                  {30, 40, 84, 0x80},
                                                                  {124, 118, 84, 0x80},
                                                                  {50, 64, 110, 0x80},
                                                                  {14, 18, 36, 0x80},
                                                                  {26, 34, 60, 0x80},
                                                                  {124, 90, 20, 0x80}}};

}  // namespace

std::array<uint8_t, 4> extras_piece_colour(uint8_t n) {
  return n < kPieceColours.size() ? kPieceColours[n] : std::array<uint8_t, 4>{0, 0, 0, 0};
}

// Recipe (ours): the plate a dark blue block with its caption in block letters; the bar one
// strip of a lighter blue with a clear rim of two texels above and below; the tile a dark ground
// with a lighter rim along its top and left edges, so the tiled backdrop shows a grid; the badge
// an amber block.
PieceTexture extras_pieces() {
  PieceTexture t{8, 7, fixture::Bytes(size_t(kPiecesW) * kPiecesH, 0), {}};
  auto at = [&](uint32_t x, uint32_t y) -> uint8_t& { return t.texels[size_t(y) * kPiecesW + x]; };
  const int32_t tx = int32_t(kExtrasHeaderW - text_width(kExtrasHeader, kHeaderScale)) / 2;
  const int32_t ty = int32_t(kExtrasHeaderH - kFontH * kHeaderScale) / 2;
  for (uint32_t y = 0; y < kExtrasHeaderH; ++y)
    for (uint32_t x = 0; x < kExtrasHeaderW; ++x)
      at(x, y) = text_ink(kExtrasHeader, kHeaderScale, int32_t(x) - tx, int32_t(y) - ty) ? 2 : 1;
  for (uint32_t y = 2; y < kBarH - 2; ++y)
    for (uint32_t x = 0; x < kBarW; ++x) at(kBarU + x, kBarV + y) = 3;
  for (uint32_t y = 0; y < kTile; ++y)
    for (uint32_t x = 0; x < kTile; ++x) at(kTileU + x, kTileV + y) = (x < 2 || y < 2) ? 5 : 4;
  for (uint32_t y = 0; y < kBadgeH; ++y)
    for (uint32_t x = 0; x < kBadgeW; ++x) at(kBadgeU + x, kBadgeV + y) = 6;
  Palette8 p{};
  for (uint8_t n = 0; n < p.size(); ++n) p[n] = extras_piece_colour(n);
  t.palettes = {p};
  return t;
}

std::vector<uint8_t> extras_header_rgb() {
  const PieceTexture t = extras_pieces();
  std::vector<uint8_t> out;
  out.reserve(size_t(kExtrasHeaderW) * kExtrasHeaderH * 3);
  for (uint32_t y = 0; y < kExtrasHeaderH; ++y)
    for (uint32_t x = 0; x < kExtrasHeaderW; ++x) {
      const std::array<uint8_t, 4> c = extras_piece_colour(t.texels[size_t(y) * kPiecesW + x]);
      out.insert(out.end(), c.begin(), c.begin() + 3);
    }
  return out;
}

// Recipe (ours): the bullets diamonds (index 1), the arrow a triangle pointing right (index 2),
// the glow a soft white whose alpha falls off from the strip's middle row (indices 3-5);
// palette 0 draws the bullets, palette 1 the arrow and the glow.
PieceTexture extras_bullets() {
  PieceTexture t{7, 6, fixture::Bytes(size_t(kBulletsW) * kBulletsH, 0), {}};
  auto at = [&](uint32_t x, uint32_t y) -> uint8_t& { return t.texels[size_t(y) * kBulletsW + x]; };
  for (uint32_t v0 : {0u, 20u})
    for (uint32_t y = 0; y < kBulletH; ++y)
      for (uint32_t x = 0; x < kBulletW; ++x)
        if (std::abs(int32_t(x) - 8) + std::abs(int32_t(y) - 9) <= 7) at(x, v0 + y) = 1;
  for (uint32_t y = 0; y < kArrowH; ++y)
    for (uint32_t x = 0; x < kArrowW; ++x)
      if (2 * std::abs(int32_t(y) - 10) <= int32_t(kArrowW - x)) at(kArrowU + x, y) = 2;
  for (uint32_t y = 0; y < kGlowH; ++y) {
    const uint32_t off = uint32_t(std::abs(int32_t(y) - 15));
    for (uint32_t x = 0; x < kGlowW; ++x)
      at(kGlowU + x, y) = uint8_t(off < 5 ? 3 : off < 10 ? 4 : 5);
  }
  Palette8 bullets{}, glow{};
  bullets[1] = {110, 110, 120, 0x80};
  glow[2] = {124, 120, 90, 0x80};
  glow[3] = {127, 127, 127, 0x60};
  glow[4] = {127, 127, 127, 0x38};
  glow[5] = {127, 127, 127, 0x10};
  t.palettes = {bullets, glow};
  return t;
}

}  // namespace demo_image
