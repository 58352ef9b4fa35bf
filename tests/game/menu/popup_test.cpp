// Number popups: placing, the 31-frame rise and fade, the freeze bit and a full pool.
#include "game/menu/popup.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/calc.h"
#include "game/menu/challenge.h"
#include "menu_frame_fixture.h"

namespace {

class Popups : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    pool = emu::console_static<PopupEntry>(kPopupCount);
    ASSERT_NE(pool, nullptr);
    // World points map straight to GS screen units: (x, y) in pixels from the GS corner.
    CameraScreenMatrix = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  }
  void TearDown() override {
    // The freeze word is global, so a bit left set would hold the popups of later tests.
    g_System.freeze[0] &= ~kFreezePopups;
    MenuFrame::TearDown();
  }
  // The backdrop sprite among this frame's sprites (the digits use the top row of texels).
  static const Sprite* backdrop(const std::vector<Sprite>& drawn) {
    for (const Sprite& s : drawn)
      if (s.u == 64 && s.v == 120) return &s;
    return nullptr;
  }
  PopupEntry* pool = nullptr;
};

TEST_F(Popups, AddProjectsThePointAndBiasesTheDepth) {
  popups_init(pool);
  // The depth is z + 50, but a negative z stays negative: -52 gives -2 and -51 gives -1, while -10
  // would give 40 and is held at -1.
  struct Case {
    float z;
    int16_t depth;
  } cases[] = {{300, 350}, {-52, -2}, {-51, -1}, {-10, -1}};
  for (uint32_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].z);
    popup_add(Vec4{1900, 2000, cases[i].z, 1}, 42);
    // Each popup takes the next free entry, so case i is in slot i.
    const PopupEntry& p = pool[i];
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.value, 42);
    EXPECT_EQ(p.x, 1900 - 1792);
    // Y has two rows to a unit and the origin 0x7900 / 8 = 3872, so 2000 lands on row 128. X has
    // the origin 0x7000 / 16 = 1792, which gives 108.
    EXPECT_EQ(p.y, 2 * 2000 - 3872);
    EXPECT_EQ(p.depth, cases[i].depth);
    EXPECT_EQ(p.life, kPopupLife);
  }
}

TEST_F(Popups, APopupRisesFadesAndIsFreedAfter31Frames) {
  register_digit_texture();
  popups_init(pool);
  popup_add(Vec4{1900, 2000, 300, 1}, 42);
  begin_frame();
  popups_draw();
  // The backdrop 22 pixels left of the number, whose digits end there.
  const std::vector<Sprite> first = sprites();
  ASSERT_EQ(first.size(), 3u);
  const Sprite* b = backdrop(first);
  ASSERT_NE(b, nullptr);
  // The popup has already risen one pixel when it is first drawn, 127 instead of 128, and x is 108
  // - 22 = 86.
  EXPECT_EQ(*b, (Sprite{86, 127, 350, 64, 32, 0x80607080, 64, 120, b->texture}));
  std::vector<std::pair<int32_t, int32_t>> digits;  // (x, digit)
  for (const Sprite& s : first)
    if (&s != b) digits.push_back({s.x, s.u / kDigitTexelWidth});
  // Sorted by x so that the order in which the digits are drawn does not matter.
  std::sort(digits.begin(), digits.end());
  EXPECT_EQ(digits, (std::vector<std::pair<int32_t, int32_t>>{{46, 4}, {66, 2}}));

  int frames = 1;
  std::vector<uint32_t> alphas = {b->colour >> 24};
  std::vector<int32_t> ys = {b->y};
  for (int f = 0; f < 40 && pool[0].active; ++f) {
    begin_frame();
    // Drawing also advances the popup, so one call is one frame of its life.
    popups_draw();
    const std::vector<Sprite> drawn = sprites();
    const Sprite* s = backdrop(drawn);
    ASSERT_NE(s, nullptr) << "frame " << frames + 1;
    alphas.push_back(s->colour >> 24);
    ys.push_back(s->y);
    ++frames;
  }
  // Life starts at 143 and loses 1 a frame down to 128, which takes 15 frames, then 8 a frame down
  // to 0, which takes 16 more.
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(alphas[14], 0x80u);  // frame 15: life 128
  // The alpha is the life, held at 0x80 while that is higher, so the fade begins with frame 16:
  // 128 - 8 = 120.
  EXPECT_EQ(alphas[15], 120u);
  EXPECT_EQ(alphas[30], 0u);  // drawn a last time at alpha 0
  EXPECT_EQ(ys[14], 128 - 15);
  // The rise is one pixel a frame for the first 15 frames and two for the last 16, ending at 128 -
  // 15 - 32 = 81.
  EXPECT_EQ(ys[30], 128 - 15 - 2 * 16);
  begin_frame();
  popups_draw();
  EXPECT_TRUE(sprites().empty());
}

TEST_F(Popups, TheFreezeBitHoldsPlaceAndLife) {
  register_digit_texture();
  popups_init(pool);
  popup_add(Vec4{1900, 2000, 300, 1}, 5);
  for (int f = 0; f < 20; ++f) popups_draw();  // life 143 - 15 - 5 x 8 = 88
  const PopupEntry held = pool[0];
  ASSERT_EQ(held.life, 88);
  g_System.freeze[0] |= kFreezePopups;
  for (int f = 0; f < 3; ++f) {
    begin_frame();
    popups_draw();
    // Compares the whole entry, so no field may change while frozen.
    EXPECT_EQ(std::memcmp(&pool[0], &held, sizeof held), 0);
    const std::vector<Sprite> drawn = sprites();
    ASSERT_NE(backdrop(drawn), nullptr);
    // A frozen popup is still drawn, with its life of 88 as the alpha.
    EXPECT_EQ(backdrop(drawn)->colour, 88u << 24 | 0x607080u);
  }
}

TEST_F(Popups, AFullPoolTakesNoMore) {
  popups_init(pool);
  for (uint32_t i = 0; i < kPopupCount; ++i) popup_add(Vec4{1900, 2000, 300, 1}, int32_t(i));
  ASSERT_EQ(pool[kPopupCount - 1].active, 1);
  std::vector<uint8_t> before(kPopupPoolBytes);
  std::memcpy(before.data(), pool, kPopupPoolBytes);
  // Point and value differ from those in the pool, so overwriting any entry would show in the
  // comparison.
  popup_add(Vec4{1000, 1000, 10, 1}, 7);
  EXPECT_EQ(std::memcmp(before.data(), pool, kPopupPoolBytes), 0);
}

TEST_F(Popups, WithoutAPoolNothingHappens) {
  register_digit_texture();
  // With no pool set, both adding and drawing must return without touching an entry.
  g_Challenge.popups = nullptr;
  popup_add(Vec4{1900, 2000, 300, 1}, 5);
  popups_draw();
  EXPECT_TRUE(overlay_bucket(3).empty());
}

}  // namespace
