// The options menu on the made folder, opened from the title: its texts printed by the text
// system from the made message bank and font pages, and its changes reaching the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "demo_font.h"
#include "demo_program.h"
#include "demo_sound.h"
#include "demo_text.h"
#include "game/menu/options_layout.h"
#include "game/sound/sound_manager.h"
#include "shell/framework_device.h"

namespace {

using namespace demo_test;
using demo_image::PageGlyph;

// The Japanese layout the made folder's language takes: labels at x 60, glyphs 19 x 21.
constexpr int32_t kLabelX = 60, kGlyphW = 19, kGlyphH = 21;
constexpr int32_t kRowY[6] = {63, 93, 123, 153, 183, 213};
constexpr int32_t kValueX = 382, kResolutionX = 356;

// The glyphs of a glyph-code string (two bytes a glyph on this language).
std::vector<PageGlyph> glyphs(const fixture::Bytes& codes) {
  std::vector<PageGlyph> out;
  for (size_t i = 0; i + 1 < codes.size(); i += 2) out.push_back({codes[i], codes[i + 1]});
  return out;
}

// The glyphs of "W x H" as the menu's built-in resolution names spell them on page 0: digits
// from index 0, the space at 0x0F, the times sign at 0xCB.
std::vector<PageGlyph> size_glyphs(const std::string& w, const std::string& h) {
  std::vector<PageGlyph> out;
  for (char c : w) out.push_back({0xfa, uint8_t(c - '0')});
  out.insert(out.end(), {{0xfa, 0x0f}, {0xfa, 0xcb}, {0xfa, 0x0f}});
  for (char c : h) out.push_back({0xfa, uint8_t(c - '0')});
  return out;
}

bool bright(const Rgb& p) { return p.r + p.g + p.b > 3 * 150; }

// Every dot of the glyphs printed from (x, y): an ink dot must show bright, a blank one must
// not (unless only the ink is asked for). The glyph quad is 19 x 21 on the screen over its
// texel cell (16 x 16 on page 0, 20 x 20 on the Latin page). Returns the dots that miss.
int text_misses(const gpu::Picture& shot, const std::vector<PageGlyph>& text, int32_t x, int32_t y,
                std::string* first, bool ink_only = false) {
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  int misses = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const PageGlyph g = text[k];
    const double cell = g.prefix == 0xfa ? demo_image::kPage0Cell : demo_image::kLatinCell;
    for (uint32_t row = 0; row < demo_image::kFontH; ++row) {
      for (uint32_t col = 0; col < demo_image::kFontW; ++col) {
        const double tu = demo_image::glyph_left(g.prefix) + col * 2.0 + 1.0;
        const double tv = demo_image::glyph_top(g.prefix) + row * 2.0 + 1.0;
        const double u = x + int32_t(k) * kGlyphW + tu * kGlyphW / cell;
        const double v = y + tv * kGlyphH / cell;
        const Rgb p = at(shot, uint32_t(u * sx), uint32_t(v * sy));
        const bool want = demo_image::page_glyph_ink(g, col, row);
        if (want == bright(p) || (ink_only && !want)) continue;
        if (misses++ == 0 && first)
          *first = "glyph " + std::to_string(k) + " dot (" + std::to_string(col) + ", " +
                   std::to_string(row) + ") is " + std::to_string(p.r) + " " +
                   std::to_string(p.g) + " " + std::to_string(p.b) +
                   (want ? ", wanted ink" : ", wanted none");
      }
    }
  }
  return misses;
}

// Centred text: the formatter's measure may round either way, so the best of the places
// around the centre.
int centred_misses(const gpu::Picture& shot, const std::vector<PageGlyph>& text, int32_t centre,
                   int32_t y, std::string* first, bool ink_only = false) {
  const int32_t x0 = centre - int32_t(text.size()) * kGlyphW / 2;
  int best = 1 << 30;
  for (int32_t dx = -2; dx <= 2; ++dx) {
    std::string f;
    const int m = text_misses(shot, text, x0 + dx, y, &f, ink_only);
    if (m < best) best = m, *first = f;
  }
  return best;
}

fixture::Bytes option_text(uint32_t number) {
  for (const demo_image::OptionText& t : demo_image::kOptionTexts)
    if (t.number == number) return demo_image::latin_codes(t.text);
  return {};
}

TEST_F(DemoOptions, TheMenuPrintsTheMadeTextsInTheMadeFontPages) {
  draw_frames();
  open_options();
  // The options file's bank took static slot 3, which the menu's sound ids name.
  const SeBankRecord& bank = sound_manager().banks[3];
  EXPECT_EQ(bank.slot, 3);
  EXPECT_EQ(uint32_t(bank.key[0]) | uint32_t(bank.key[1]) << 8 | uint32_t(bank.key[2]) << 16,
            demo_image::kOptionsBankId);
  frame();
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  std::string first;
  EXPECT_EQ(text_misses(shot, glyphs(option_text(15)), kLabelX, kRowY[0], &first), 0) << first;
  EXPECT_EQ(text_misses(shot, glyphs(option_text(18)), kLabelX, kRowY[1], &first), 0) << first;
  EXPECT_EQ(centred_misses(shot, glyphs(option_text(30)), kValueX, kRowY[2], &first), 0) << first;
  // The built-in labels of rows 3 and 4 in katakana from page 0, the resolution in use in
  // digits.
  EXPECT_EQ(text_misses(shot, glyphs(fixture::Bytes(options_row_label(3), options_row_label(3) + 12)),
                        kLabelX, kRowY[3], &first),
            0)
      << first;
  EXPECT_EQ(centred_misses(shot, size_glyphs("800", "600"), kResolutionX, kRowY[4], &first), 0)
      << first;
}

// A made palette colour as the menu's sprites (vertex grey 0x80) show it: at twice its value.
bool shows_colour(const Rgb& p, uint8_t index, std::string* got) {
  const std::array<uint8_t, 4> c = demo_image::options_colour(index);
  *got = std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
  const int want[3] = {2 * c[0], 2 * c[1], 2 * c[2]}, have[3] = {p.r, p.g, p.b};
  for (int k = 0; k < 3; ++k)
    if (std::abs(have[k] - want[k]) > 8) return false;
  return true;
}

TEST_F(DemoOptions, TheBackdropTheRowBarsAndTheTitlePlateShowUnderTheTexts) {
  draw_frames();
  open_options();
  frame();
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  struct Spot {
    const char* what;
    double x, y;
    uint8_t colour;
  };
  // Places no text and no other piece covers: the backdrop below row 5's bar, left of the bars
  // and at the screen's right edge, row 2's bar between its label and its value, the plate's
  // corner beside its word.
  const Spot spots[] = {{"backdrop", 16, 260, demo_image::kOptionsBackdrop},
                        {"backdrop", 200, 280, demo_image::kOptionsBackdrop},
                        {"backdrop", kScreenW - 4, 60, demo_image::kOptionsBackdrop},
                        {"backdrop", kScreenW - 4, 420, demo_image::kOptionsBackdrop},
                        {"row bar", 250, 136, demo_image::kOptionsBar},
                        {"row bar", 250, 196, demo_image::kOptionsBar},
                        {"title plate", 160, 16, demo_image::kOptionsPlate}};
  for (const Spot& s : spots) {
    std::string got;
    EXPECT_TRUE(shows_colour(at(shot, uint32_t(s.x * sx), uint32_t(s.y * sy)), s.colour, &got))
        << s.what << " at (" << s.x << ", " << s.y << ") is " << got;
  }
}

TEST_F(DemoOptions, AMovedCursorLeavesNothingBehindOnTheRowItLeft) {
  draw_frames();
  open_options();
  press(input::dik::kDown);
  frame();
  const gpu::Picture shot = shown();
  ASSERT_GT(shot.width, 0u);
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  // Row 0's bullet is the dim one again, and its arrows are gone: the bar shows there.
  const OptionsLayout& l = options_layout(false);
  std::string got;
  const Rgb right_arrow = at(shot, uint32_t((l.arrow_x[1] + 9) * sx), uint32_t((kRowY[0] + 10) * sy));
  EXPECT_TRUE(shows_colour(right_arrow, demo_image::kOptionsBar, &got)) << "row 0's right arrow: " << got;
  const Rgb bullet = at(shot, uint32_t((32 + 7 + 8) * sx), uint32_t((kRowY[0] + 9) * sy));
  EXPECT_LT(bullet.r + bullet.g + bullet.b, 3 * 200) << "row 0 still shows the bright cursor";
}

TEST_F(DemoOptions, ChangesReachTheSettingsThePictureAndTheDisplayWhenTheMenuCloses) {
  draw_frames();
  open_options();
  ASSERT_EQ(FullScreenSize.width, 800);
  // Row 2: sound effects off; row 4: one resolution up.
  press(input::dik::kDown);
  press(input::dik::kDown);
  press(input::dik::kRight);
  EXPECT_NE(options().settings.option_flags & kOptEffectsOff, 0u);
  press(input::dik::kDown);
  press(input::dik::kDown);
  press(input::dik::kRight);
  ASSERT_EQ(options().cursor, kOptRowResolution);
  EXPECT_EQ(options().settings.resolution_index, 3);
  frame();
  const gpu::Picture shot = shown();
  std::string first;
  // The new values are drawn, and nothing of the old ones shows beside them.
  EXPECT_EQ(centred_misses(shot, glyphs(option_text(31)), kValueX, kRowY[2], &first), 0) << first;
  EXPECT_EQ(centred_misses(shot, size_glyphs("1024", "768"), kResolutionX, kRowY[4], &first), 0)
      << first;
  // Nothing is applied while the menu runs.
  EXPECT_EQ(FullScreenSize.width, 800);
  EXPECT_EQ(sound_manager().effects_option, 1);
  // Down to the row below and the left button, which closes the menu; the title's menu takes
  // over again.
  press(input::dik::kDown);
  press(input::dik::kDown);
  ASSERT_EQ(options().cursor, 9);
  press_in_next_frame();
  until_title(1, 5, 200);
  EXPECT_EQ(FullScreenSize.width, 1024);
  EXPECT_EQ(FullScreenSize.height, 768);
  EXPECT_EQ(sound_manager().effects_option, 0);
}

}  // namespace
