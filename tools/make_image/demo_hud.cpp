#include "demo_hud.h"

#include <cmath>
#include <cstdlib>

#include "demo_palette.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmct32 = 0x00, kPsmt8 = 0x13;
constexpr uint8_t kOpaque = 0x80;

struct Sheet {
  std::vector<uint8_t> t = std::vector<uint8_t>(size_t(kHudSheetSize) * kHudSheetSize, kHudClear);
  uint8_t& at(uint32_t x, uint32_t y) { return t[size_t(y) * kHudSheetSize + x]; }
  void fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t v) {
    for (uint32_t j = 0; j < h; ++j)
      for (uint32_t i = 0; i < w; ++i) at(x + i, y + j) = v;
  }
  // A box of width w and height h: outline round the edge, a light top and left edge inside it,
  // a metal bottom and right edge, `inside` within.
  void box(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t inside) {
    fill(x, y, w, h, kHudOutline);
    fill(x + 1, y + 1, w - 2, h - 2, kHudMetal);
    fill(x + 1, y + 1, w - 2, 1, kHudLight);
    fill(x + 1, y + 1, 1, h - 2, kHudLight);
    fill(x + 2, y + 2, w - 4, h - 4, inside);
  }
  // Clear texels of a glyph cell next to its ink become outline, so the digits read on any floor.
  void outline_ink(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    std::vector<uint8_t> next(t);
    for (uint32_t j = 0; j < h; ++j)
      for (uint32_t i = 0; i < w; ++i) {
        if (at(x + i, y + j) != kHudClear) continue;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int64_t u = int64_t(i) + di, v = int64_t(j) + dj;
            if (u >= 0 && v >= 0 && u < int64_t(w) && v < int64_t(h) &&
                at(x + uint32_t(u), y + uint32_t(v)) == kHudFull)
              next[size_t(y + j) * kHudSheetSize + x + i] = kHudOutline;
          }
      }
    t = std::move(next);
  }
};

// Recipe (ours): the hit-point tube's rows from the frame's row 18 down, then the gauge tube's
// from row 27 (they share rows 27 and 28: the hit-point tube's bottom edge is the gauge tube's
// top); the bars run inside them (hit points rows 21-25, the gauge rows 29-31).
constexpr uint8_t kHpTube[11] = {kHudOutline, kHudLight,  kHudTrough, kHudTrough,
                                 kHudTrough,  kHudTrough, kHudTrough, kHudTrough,
                                 kHudTrough,  kHudMetal,  kHudOutline};
constexpr uint8_t kGaugeTube[7] = {kHudMetal,  kHudOutline, kHudTrough, kHudTrough,
                                   kHudTrough, kHudMetal,   kHudOutline};
// The special gauge's tube, rows 19-33 (its bar rows 22-30).
constexpr uint8_t kSpecialTube[15] = {kHudOutline, kHudLight,  kHudTrough, kHudTrough, kHudTrough,
                                      kHudTrough,  kHudTrough, kHudTrough, kHudTrough, kHudTrough,
                                      kHudTrough,  kHudTrough, kHudTrough, kHudMetal,  kHudOutline};

template <size_t N>
void tube(Sheet& s, uint32_t x, uint32_t y, uint32_t w, const uint8_t (&rows)[N]) {
  for (uint32_t j = 0; j < N; ++j) s.fill(x, y + j, w, 1, rows[j]);
}
// A tube's closing end: two metal columns and the outline, then clear.
template <size_t N>
void cap(Sheet& s, uint32_t x, uint32_t y, const uint8_t (&rows)[N]) {
  for (uint32_t j = 0; j < N; ++j) {
    const bool edge = rows[j] == kHudOutline;
    s.fill(x, y + j, 2, 1, edge ? kHudOutline : rows[j] == kHudTrough ? kHudMetal : rows[j]);
    s.at(x + 2, y + j) = kHudOutline;
  }
}

// The ring round the orbs and the emblem: a dark window, a light upper and metal lower rim and
// the outline, centred at (27, 26) of the frame.
void medallion(Sheet& s, uint32_t x0, uint32_t y0, uint32_t h) {
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < 48; ++x) {
      const double dx = x + 0.5 - 27, dy = y + 0.5 - 26, d = std::sqrt(dx * dx + dy * dy);
      uint8_t v = kHudClear;
      if (d <= 16)
        v = kHudTrough;
      else if (d <= 19)
        v = dy < 0 ? kHudLight : kHudMetal;
      else if (d <= 20.5)
        v = kHudOutline;
      if (v != kHudClear) s.at(x0 + x, y0 + y) = v;
    }
}

// Recipe (ours): the main frame: the two tubes from the medallion to the frame's right edge
// (the extensions and caps carry them on), the medallion, and a plate below with the points
// tube (its bar rows 39-40 from x 74) and room for the thousands at x 142.
void main_frame(Sheet& s) {
  const auto [x0, y0, w, h] = kHudMainFrame;
  tube(s, x0 + 40, y0 + 18, w - 40, kHpTube);
  tube(s, x0 + 40, y0 + 27, w - 40, kGaugeTube);
  s.box(x0 + 66, y0 + 34, 106, 14, kHudMetal);
  s.box(x0 + 72, y0 + 37, 67, 6, kHudTrough);
  medallion(s, x0, y0, h);
}

void short_frame(Sheet& s) {
  const auto [x0, y0, w, h] = kHudShortFrame;
  tube(s, x0 + 40, y0 + 18, w - 40, kHpTube);
  medallion(s, x0, y0, h);
}

// The stretchable pieces beside the main frame, at the rectangles the layout names.
void frame_pieces(Sheet& s) {
  tube(s, 176, 64, 4, kHpTube);
  cap(s, 180, 64, kHpTube);
  tube(s, 176, 76, 4, kGaugeTube);
  cap(s, 180, 76, kGaugeTube);
  // Joins: the hit-point tube's bottom edge (rows 27-28) and an edge over the gauge tube (25-26).
  s.fill(176, 84, 10, 1, kHudMetal);
  s.fill(176, 85, 10, 1, kHudOutline);
  s.fill(176, 87, 10, 1, kHudOutline);
  s.fill(176, 88, 10, 1, kHudLight);
  tube(s, 186, 64, 4, kSpecialTube);
  cap(s, 190, 64, kSpecialTube);
  // The equipment badge: a neutral plate the item's colour tints.
  s.fill(196, 64, 32, 16, kHudOutline);
  s.fill(197, 65, 30, 14, kHudFull);
  s.fill(197, 65, 30, 2, kHudBright);
  s.fill(197, 77, 30, 2, kHudShade);
}

// Bars: neutral fills the rows' colours tint: a light top, full middle and shaded bottom (the
// column fill the same from left to right).
void bar_fills(Sheet& s) {
  constexpr uint8_t kRamp[8] = {kHudBright, kHudBright, kHudFull,  kHudFull,
                                kHudFull,   kHudFull,   kHudShade, kHudShade};
  for (uint32_t i = 0; i < 8; ++i) {
    s.fill(kHudBarFill.x, kHudBarFill.y + i, 8, 1, kRamp[i]);
    s.fill(kHudColumnFill.x + i, kHudColumnFill.y, 1, 8, kRamp[i]);
  }
}

// The orb (8 x 8 at (96, 160)), the weapon emblem (18 x 18 at (104, 160)) and the tall emblem
// (15 x 22 at (124, 160)): shaded neutral shapes with their outline.
void icons(Sheet& s) {
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const double d = std::hypot(x + 0.5 - 4, y + 0.5 - 4),
                   e = std::hypot(x + 0.5 - 3, y + 0.5 - 3);
      s.at(96 + x, 160 + y) = e <= 1.2   ? kHudBright
                              : d <= 2.6 ? kHudFull
                              : d <= 3.3 ? kHudShade
                              : d <= 4.0 ? kHudOutline
                                         : kHudClear;
    }
  auto diamond = [&](uint32_t x0, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const double t =
            std::fabs(x + 0.5 - w / 2.0) / (w / 2.0) + std::fabs(y + 0.5 - h / 2.0) / (h / 2.0);
        s.at(x0 + x, 160 + y) = t <= 0.45   ? kHudBright
                                : t <= 0.75 ? kHudFull
                                : t <= 0.9  ? kHudShade
                                : t <= 1.0  ? kHudOutline
                                            : kHudClear;
      }
  };
  diamond(104, 18, 18);
  diamond(124, 15, 22);
}

// The digit strip, 13 rows at the top: digits as seven segments in 11-texel cells from u 0,
// "+" at 110, "-" at 121, "m" at 136 (16 wide) and "x" at 152 (12 wide).
void digit_strip(Sheet& s) {
  // Segments a-g as bits 0-6.
  constexpr uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
  for (uint32_t d = 0; d < 10; ++d) {
    const uint32_t x = 11 * d;
    const uint8_t m = kSegments[d];
    if (m & 0x01) s.fill(x + 2, 1, 7, 2, kHudFull);   // a
    if (m & 0x02) s.fill(x + 8, 1, 2, 6, kHudFull);   // b
    if (m & 0x04) s.fill(x + 8, 6, 2, 6, kHudFull);   // c
    if (m & 0x08) s.fill(x + 2, 10, 7, 2, kHudFull);  // d
    if (m & 0x10) s.fill(x + 1, 6, 2, 6, kHudFull);   // e
    if (m & 0x20) s.fill(x + 1, 1, 2, 6, kHudFull);   // f
    if (m & 0x40) s.fill(x + 2, 6, 7, 1, kHudFull);   // g
  }
  s.fill(112, 6, 7, 1, kHudFull);
  s.fill(115, 3, 1, 7, kHudFull);
  s.fill(123, 6, 7, 1, kHudFull);
  s.fill(137, 5, 13, 2, kHudFull);
  for (uint32_t c : {137u, 143u, 149u}) s.fill(c, 5, 2, 7, kHudFull);
  for (uint32_t j = 0; j < 8; ++j) {
    s.fill(153 + j, 4 + j, 2, 1, kHudFull);
    s.fill(161 - j, 4 + j, 2, 1, kHudFull);
  }
  s.outline_ink(0, 0, 168, 13);
}

}  // namespace

// Recipe (ours): one 256 x 256 8-bit sheet (64 KB, beside its palettes in the resident file's
// load area) with every picture the layout rows name, drawn here: the frames with their tubes,
// pieces and caps, the preview and time-gauge frames, the bar fills, the orbs, the emblems and
// the digit strip.
std::vector<uint8_t> hud_sheet_texels() {
  Sheet s;
  digit_strip(s);
  main_frame(s);
  short_frame(s);
  frame_pieces(s);
  bar_fills(s);
  icons(s);
  s.box(0, 200, 160, 10, kHudTrough);  // the weapon preview's frame
  s.box(232, 0, 22, 213, kHudTrough);  // the time and puzzle gauges' frame
  return std::move(s.t);
}

// Recipe (ours): palettes 6, 0 and 7 (the frames of character types 0 and 4, 1, 2 and 3) are
// steel blue, bronze and green; the rest plain grey. Palette 3 is the orbs' alone: its greys
// are darker, so that the orbs' light colour keeps their shading.
std::array<uint8_t, 4> hud_palette_colour(uint32_t palette, uint8_t index) {
  struct Tint {
    std::array<uint8_t, 4> light, metal, trough;
  };
  const Tint grey{{0x80, 0x80, 0x80, kOpaque}, {0x48, 0x48, 0x48, kOpaque}, {8, 8, 8, 0x60}};
  const Tint tint =
      palette == 6
          ? Tint{{0x70, 0x80, 0x98, kOpaque}, {0x34, 0x40, 0x58, kOpaque}, {0x04, 0x08, 0x14, 0x60}}
      : palette == 0
          ? Tint{{0x98, 0x80, 0x50, kOpaque}, {0x58, 0x44, 0x28, kOpaque}, {0x14, 0x08, 0x04, 0x60}}
      : palette == 7
          ? Tint{{0x70, 0x90, 0x70, kOpaque}, {0x38, 0x50, 0x38, kOpaque}, {0x04, 0x12, 0x06, 0x60}}
          : grey;
  if (palette == 3 && (index == kHudFull || index == kHudBright || index == kHudShade))
    return index == kHudBright ? std::array<uint8_t, 4>{0x80, 0x80, 0x80, kOpaque}
           : index == kHudFull ? std::array<uint8_t, 4>{0x50, 0x50, 0x50, kOpaque}
                               : std::array<uint8_t, 4>{0x30, 0x30, 0x30, kOpaque};
  switch (index) {
    case kHudOutline:
      return {0x08, 0x08, 0x0c, kOpaque};
    case kHudLight:
      return tint.light;
    case kHudMetal:
      return tint.metal;
    case kHudTrough:
      return tint.trough;
    case kHudFull:
      return {0x80, 0x80, 0x80, kOpaque};
    case kHudBright:
      return {0xb0, 0xb0, 0xb0, kOpaque};
    case kHudShade:
      return {0x50, 0x50, 0x50, kOpaque};
    default:
      return {0, 0, 0, 0};
  }
}

namespace {

// Recipe: 32 x 32 32-bit texels, a white disc (0x80, the full colour) fading from the middle to
// nothing at radius 16 (alpha falls with the colour).
std::vector<uint8_t> glow_texels() {
  std::vector<uint8_t> out(size_t(kHudGlowSize) * kHudGlowSize * 4);
  for (uint32_t y = 0; y < kHudGlowSize; ++y)
    for (uint32_t x = 0; x < kHudGlowSize; ++x) {
      const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
      const float k = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 16.0f);
      uint8_t* t = &out[(size_t(y) * kHudGlowSize + x) * 4];
      t[0] = t[1] = t[2] = uint8_t(kOpaque * k);
      t[3] = uint8_t(kOpaque * k);
    }
  return out;
}

fixture::Chunk main_sheet() {
  fixture::TexSetSpec set;
  set.textures = {{8, 8, kPsmt8, 0, uint8_t(kHudPalettes)}};
  set.images = {hud_sheet_texels()};
  set.seed = kHudSheetId;
  std::vector<Palette8> palettes(kHudPalettes);
  for (uint32_t p = 0; p < kHudPalettes; ++p)
    for (uint8_t i = 0; i < 8; ++i) palettes[p][i] = hud_palette_colour(p, i);
  return {.type = 128, .id = kHudSheetId, .bytes = texture_set_with_palettes(set, {palettes})};
}

fixture::Chunk glow_sheet() {
  fixture::TexSetSpec set;
  set.textures = {{5, 5, kPsmct32, 0, 0}};
  set.images = {glow_texels()};
  return {.type = 128, .id = kHudGlowId, .bytes = fixture::texture_set(set)};
}

}  // namespace

std::vector<fixture::Chunk> hud_sheet_chunks() { return {main_sheet(), glow_sheet()}; }

}  // namespace demo_image
