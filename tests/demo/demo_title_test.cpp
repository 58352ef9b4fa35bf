// The title screen on the made folder: the title data's pictures cut out by the title menu, drawn
// through the GS path and the OpenGL device, compared with the made font's glyphs.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_font.h"
#include "demo_title.h"
#include "demo_program.h"

namespace {

using namespace demo_test;

constexpr uint32_t kEntryX = 160, kEntryY = 294, kEntryPitch = 24;

struct Ink {
  int r, g, b;
};
Ink shown_ink(uint32_t palette) {
  const auto c = demo_image::piece_colour(palette, 1);
  return {2 * c[0], 2 * c[1], 2 * c[2]};  // the sprites' colour 0x80 draws at twice the texel
}
bool near(const Rgb& p, const Ink& want, int tolerance) {
  return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
         std::abs(p.b - want.b) <= tolerance;
}

// Every dot of entry i's text, sampled at the dot's centre: an ink dot must show the entry's
// ink, a blank dot must not. Returns the number of dots that miss; *first names the first.
int entry_misses(const gpu::Picture& shot, uint32_t entry, uint32_t palette, std::string* first) {
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  const Ink ink = shown_ink(palette);
  const std::string_view text = demo_image::kTitleEntries[entry];
  const demo_image::TextPlace place = demo_image::entry_text_place(entry);
  const uint32_t scale = demo_image::kEntryScale;
  int misses = 0;
  for (uint32_t row = 0; row < demo_image::kFontH; ++row) {
    for (uint32_t col = 0; col < text.size() * demo_image::kFontAdvance - 1; ++col) {
      const double u = kEntryX + place.x + col * scale + scale / 2.0;
      const double v = kEntryY + kEntryPitch * entry + place.y + row * scale + scale / 2.0;
      const Rgb p = at(shot, uint32_t(u * sx), uint32_t(v * sy));
      const bool want = demo_image::font_ink(text[col / demo_image::kFontAdvance],
                                             col % demo_image::kFontAdvance, row);
      if (want == near(p, ink, 24)) continue;
      if (misses++ == 0 && first)
        *first = "entry " + std::to_string(entry) + " dot (" + std::to_string(col) + ", " +
                 std::to_string(row) + ") is " + std::to_string(p.r) + " " + std::to_string(p.g) +
                 " " + std::to_string(p.b) + (want ? ", wanted ink" : ", wanted no ink");
    }
  }
  return misses;
}

// The entry row whose middle shows the most of the cursor bar's blue.
int bar_row(const gpu::Picture& shot) {
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  int best = -1, best_count = 0;
  for (uint32_t i = 0; i < demo_image::kTitleEntries.size(); ++i) {
    int count = 0;
    for (uint32_t y = 295 + kEntryPitch * i + 8; y < 295 + kEntryPitch * i + 22; ++y)
      for (uint32_t x = 162; x < 348; ++x) {
        const Rgb p = at(shot, uint32_t(x * sx), uint32_t(y * sy));
        count += p.b > p.r + 25 && p.b > 36;
      }
    if (count > best_count) best = int(i), best_count = count;
  }
  return best;
}

TEST_F(DemoTitle, TheMenuShowsTheMadeEntriesOverTheBackground) {
  draw_frames();
  open_menu();
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  // Above the band only the background is drawn.
  const std::vector<uint8_t> bg = demo_image::title_background_rgb();
  expect_shows(shot, {&bg, demo_image::kTitleWidth, 280, 3, 0, 0, true}, 1.0);
  // With no saved game the prompt puts the cursor on the first entry.
  for (uint32_t i = 0; i < demo_image::kTitleEntries.size(); ++i) {
    std::string first;
    EXPECT_EQ(entry_misses(shot, i, i == 0 ? 1 : 2, &first), 0) << first;
  }
  EXPECT_EQ(bar_row(shot), 0);
}

TEST_F(DemoTitle, DownMovesTheCursorBarPastTheLoadEntryWithoutASave) {
  draw_frames();
  open_menu();
  press_in_next_frame(input::dik::kDown);
  frame();
  const gpu::Picture shot = shown();
  ASSERT_EQ(title()->cursor, 2);
  EXPECT_EQ(bar_row(shot), 2);
  for (uint32_t i : {0u, 2u}) {
    std::string first;
    EXPECT_EQ(entry_misses(shot, i, i == 2 ? 1 : 2, &first), 0) << first;
  }
}

}  // namespace
