#include "demo_extras.h"

#include "demo_font.h"
#include "demo_palette.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
constexpr uint32_t kPictureType = 2;
constexpr uint32_t kCaptionScale = 4, kChoiceScale = 2;
constexpr uint32_t kChoiceW = 200, kChoiceH = 32, kChoiceRows = 8;
constexpr std::array<std::string_view, kChoiceRows> kChoiceTexts = {
    "START", "", "BACK", "OPTION A", "OPTION B", "", "", ""};

}  // namespace

// Recipe (ours): a dark ground whose hue turns with k, lighter towards the foot, with the
// picture's caption in block letters across its upper third.
std::vector<uint8_t> extras_picture_rgb(uint32_t k) {
  std::vector<uint8_t> out(size_t(kExtrasPictureW) * kExtrasPictureH * 3);
  const std::string_view caption = kExtrasPictures[k % kExtrasPictures.size()];
  const int32_t x0 = int32_t(kExtrasPictureW - text_width(caption, kCaptionScale)) / 2, y0 = 96;
  for (uint32_t y = 0; y < kExtrasPictureH; ++y)
    for (uint32_t x = 0; x < kExtrasPictureW; ++x) {
      uint8_t* p = &out[(size_t(y) * kExtrasPictureW + x) * 3];
      if (text_ink(caption, kCaptionScale, int32_t(x) - x0, int32_t(y) - y0)) {
        p[0] = 230, p[1] = 220, p[2] = 160;
        continue;
      }
      const uint8_t shade = uint8_t(24 + y / 8);
      p[0] = uint8_t(shade + (k * 37) % 60);
      p[1] = uint8_t(shade / 2 + (k * 23) % 40);
      p[2] = uint8_t(shade + 40);
    }
  return out;
}

// Recipe of "Etc\tokuten_j.ldt", a LINK container:
// - chunks 0-12: the extra-mode screens' pictures (PNG, 512 x 448), in the order the screens
//   show them by chunk number. Their type (ours, 2) is one the resource dispatch leaves alone:
//   they stay where the title's chunk table records them until a screen puts one on the
//   background list, which holds only three (type 39 would push each there as it loads);
// - type 128, id 0x2000c (VRAM area 1): the choices, one 256 x 256 8-bit texture of 200 x 32
//   rows, row n at v = 32 n, each a bar with its text (ours: START, BACK, OPTION A, OPTION B).
fixture::Bytes extras_ldt() {
  std::vector<fixture::Chunk> chunks;
  for (uint32_t k = 0; k < kExtrasPictures.size(); ++k) {
    const std::vector<uint8_t> rgb = extras_picture_rgb(k);
    fixture::Bytes rows;
    rows.reserve(size_t(kExtrasPictureH) * (kExtrasPictureW * 3 + 1));
    for (uint32_t y = 0; y < kExtrasPictureH; ++y) {
      rows.push_back(0);  // filter: none
      const uint8_t* row = &rgb[size_t(y) * kExtrasPictureW * 3];
      rows.insert(rows.end(), row, row + kExtrasPictureW * 3);
    }
    chunks.push_back({.type = kPictureType,
                      .id = k,
                      .bytes = fixture::png_file(kExtrasPictureW, kExtrasPictureH, 2, rows)});
  }
  // Index 0 clear, 1 the bar, 2 the text.
  fixture::Bytes texels(size_t(256) * 256, 0);
  for (uint32_t n = 0; n < kChoiceRows; ++n) {
    const std::string_view text = kChoiceTexts[n];
    if (text.empty()) continue;
    const int32_t tx = int32_t(kChoiceW - text_width(text, kChoiceScale)) / 2;
    const int32_t ty = int32_t(kChoiceH - kFontH * kChoiceScale) / 2;
    for (uint32_t y = 2; y < kChoiceH - 2; ++y)
      for (uint32_t x = 2; x < kChoiceW - 2; ++x)
        texels[size_t(n * kChoiceH + y) * 256 + x] =
            text_ink(text, kChoiceScale, int32_t(x) - tx, int32_t(y) - ty) ? 2 : 1;
  }
  Palette8 colours{};
  colours[1] = {20, 36, 90, 0x80};
  colours[2] = {124, 120, 100, 0x80};
  fixture::TexSetSpec set;
  set.textures = {{8, 8, kPsmt8, 0, 1}};
  set.images = {texels};
  chunks.push_back({.type = 128,
                    .id = kExtrasChoiceSetId,
                    .bytes = texture_set_with_palettes(set, {{colours}})});
  return fixture::link_container(chunks);
}

}  // namespace demo_image
