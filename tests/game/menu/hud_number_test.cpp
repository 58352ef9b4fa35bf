// Numbers drawn with the digit sprites: places from the right, no leading zeros, centring.
#include "game/menu/hud_number.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "menu_frame_fixture.h"

namespace {

// Reads each drawn sprite back as a digit, so a test can compare whole numbers with their places.
class HudNumber : public test::MenuFrame {
 protected:
  // (x, digit) of the digits drawn, left to right.
  static std::vector<std::pair<int32_t, int32_t>> digits_drawn() {
    std::vector<std::pair<int32_t, int32_t>> out;
    // A digit's column in the texture is its value, so u divided by the column width gives the
    // digit.
    for (const Sprite& s : sprites()) out.push_back({s.x, s.u / kDigitTexelWidth});
    std::sort(out.begin(), out.end());
    return out;
  }
};

// x is the right edge of the field: 42 at 200 with digits 20 wide puts the 2 at 180 and the 4 at
// 160. The place count doesn't cut a number short, as 12345 in 2 places still draws five digits;
// it matters when x is -1 and the field is centred. Negative values draw nothing.
TEST_F(HudNumber, PlacesRunFromTheRightWithoutLeadingZeros) {
  const TextureRecord* digits = register_digit_texture();
  ASSERT_NE(digits, nullptr);
  struct Case {
    int32_t x, places, value;
    std::vector<std::pair<int32_t, int32_t>> drawn;
  } cases[] = {
      {200, 5, 0, {{180, 0}}},
      {200, 5, 42, {{160, 4}, {180, 2}}},
      {200, 2, 12345, {{100, 1}, {120, 2}, {140, 3}, {160, 4}, {180, 5}}},
      {200, 0, 907, {{140, 9}, {160, 0}, {180, 7}}},
      {200, 3, -7, {}},
      {200, 0, -12345, {}},
      // Centred: the field of 3 places ends at 60 + (512 - 60) / 2 = 286.
      {-1, 3, 7, {{266, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.places << " places at " << c.x);
    begin_frame();
    EXPECT_EQ(hud_draw_number(c.x, 30, c.places, c.value, 77, 20, 26, 0x80405060), 1);
    EXPECT_EQ(digits_drawn(), c.drawn);
    for (const Sprite& s : sprites()) {
      EXPECT_EQ(s.texture, emu::to_addr(digits));
      EXPECT_EQ(std::make_pair(s.y, s.depth), std::make_pair(30, 77u));
      EXPECT_EQ(std::make_pair(s.w, s.h), std::make_pair(20, 26));
      EXPECT_EQ(s.colour, 0x80405060u);
      EXPECT_EQ(s.v, 0);
    }
  }
}

// The lookup must fail first, which shows that no earlier test left the texture registered. The
// call still returns 1.
TEST_F(HudNumber, WithoutTheDigitTextureNothingIsDrawn) {
  EXPECT_EQ(vram_find_texture(kDigitTextureArea, kDigitTextureId), nullptr);
  EXPECT_EQ(hud_draw_number(200, 30, 3, 123, 77, 20, 26, 0x80808080), 1);
  EXPECT_TRUE(overlay_bucket(3).empty());
}

}  // namespace
