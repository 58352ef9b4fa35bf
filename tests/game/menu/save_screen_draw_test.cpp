#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/fixtures.h"
#include "game/menu/save_screen_rows.h"
#include "svld_world.h"

namespace {

constexpr uint32_t kTexture = 0x1230;

class SaveScreenDraw : public test::SvldWorld {
 protected:
  struct Sprite {
    int32_t x, y, w, h;
    uint32_t colour, texture;
    int32_t u;
  };
  // The sprites of the depth-sorted list's last bucket, where the frame's rows go.
  static std::vector<Sprite> sprites() {
    const PrimList& l = g_PrimLists[kPrimListMain];
    std::vector<Sprite> out;
    const uint32_t n = 1023;
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    while (link && link != next_bucket && out.size() < 200) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      uint32_t w[12];
      std::memcpy(w, r, sizeof w);
      if (prim_kind(w[1]) == 8)
        out.push_back({int32_t((w[8] & 0xffff) / 16) - 1792, int32_t((w[8] >> 16) / 8) - 3872,
                       int32_t((w[10] & 0xffff) / 16), int32_t((w[10] >> 16) / 16), w[2], w[4],
                       int32_t((w[6] & 0xffff) / 16)});
      link = w[0] & 0x7fffffff;
    }
    return out;
  }
  static bool has(const std::vector<Sprite>& v, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (const Sprite& s : v)
      if (s.x == x && s.y == y && s.w == w && s.h == h) return true;
    return false;
  }
  void save_variant() {
    g_SaveLoad.variant = kSvldSave;
    g_SaveLoad.screen.textures[0] = kTexture;
    save_screen_layout_reset();
  }
};

TEST_F(SaveScreenDraw, FrameSlidesInAndIsReadyAfterTheTenthElement) {
  save_variant();
  for (int32_t counter = 10; counter >= 0; --counter) {
    begin_frame();
    save_screen_draw();
    EXPECT_TRUE(has(sprites(), 55 - 23 * counter / 10, 99, 33, 27)) << counter;
  }
  int32_t frames = 0;
  while (!g_SaveLoad.screen.layout_ready && frames < 100) {
    begin_frame();
    save_screen_draw();
    ++frames;
    // The newest element comes in from the left by 41 x counter / 3.
    const uint16_t e = g_SaveLoad.screen.layout_elements;
    if (frames == 1) {
      EXPECT_EQ(e, 2);
      EXPECT_TRUE(has(sprites(), 55 + 41 - 41 * 3 / 3, 99, 33, 27));
    }
  }
  EXPECT_EQ(frames, 9 * 4);
  EXPECT_EQ(g_SaveLoad.screen.layout_elements, 10);
  // Ready: during the card check every tile is drawn empty (rows 31-40).
  begin_frame();
  save_screen_draw();
  const std::vector<Sprite> v = sprites();
  for (int32_t k = 0; k < 10; ++k) EXPECT_TRUE(has(v, 55 + 41 * k, 99, 33, 27)) << k;
}

TEST_F(SaveScreenDraw, ProfileSaveIsReadyAtOnce) {
  g_SaveLoad.variant = kSvldProfile;
  save_screen_layout_reset();
  begin_frame();
  save_screen_draw();
  EXPECT_EQ(g_SaveLoad.screen.layout_ready, 1);
}

TEST_F(SaveScreenDraw, LayoutRowsDrawOnlySprites) {
  EXPECT_EQ(kSaveScreenRows[0].x, 221);
  EXPECT_EQ(kSaveScreenRows[0].y, 14);
  for (uint32_t n = 2; n <= 10; ++n) EXPECT_NE(kSaveScreenRows[n].kind, 8) << n;
  for (uint32_t k = 0; k < 10; ++k) EXPECT_EQ(kSaveScreenRows[31 + k].x, 55 + 41 * k);
}

TEST(SaveScreenPicture, AreasChooseTheirPicture) {
  const struct {
    uint16_t area;
    uint8_t character;
    int32_t index;
  } cases[] = {
      {0x101, 0, 0},  {0x91A, 1, 19}, {0x91A, 0, 20}, {0x91A, 3, 20},
      {0x050, 0, 29}, {0xA05, 0, 31}, {0x123, 0, 7},  // not a save-point area: the previous index
                                                      // stays
  };
  for (const auto& c : cases)
    EXPECT_EQ(save_screen_picture_index(c.area, c.character, 7), c.index) << c.area;
  EXPECT_STREQ(save_screen_picture_file(29), "Etc\\svld_r09.img");
  EXPECT_STREQ(save_screen_picture_file(30), "Etc\\svld_r11.img");
  EXPECT_STREQ(save_screen_picture_file(31), "Etc\\svld_r29.img");
  EXPECT_STREQ(save_screen_picture_file(28), "Etc\\svld_r28.img");
}

TEST(SaveScreenSummary, PlayTimeIsCappedAt99Hours59) {
  const struct {
    uint32_t frames;
    int32_t hours, minutes;
  } cases[] = {{450000, 2, 5}, {21599999, 99, 59}, {21600000, 99, 59}, {0xFFFFFFFF, 99, 59}};
  for (const auto& c : cases) {
    int32_t h = -1, m = -1;
    save_screen_play_time(c.frames, &h, &m);
    EXPECT_EQ(h, c.hours) << c.frames;
    EXPECT_EQ(m, c.minutes) << c.frames;
  }
}

TEST(SaveScreenSummary, SpecialStartNamesStopAtThree) {
  const int32_t names[] = {94, 85, 86, 87};
  for (uint8_t v = 0; v < 4; ++v) EXPECT_EQ(save_screen_special_name(v), names[v]);
  EXPECT_EQ(save_screen_special_name(4), -1);
  EXPECT_EQ(save_screen_special_name(255), -1);
}

TEST(SaveScreenPicture, AFileOverTheFirstBufferIsRefusedAndUnpackStaysInTheSecond) {
  const fixture::Bytes data = fixture::noise_bytes(0x9000, 5);
  const fixture::Bytes big = fixture::packed_block(data, '0');
  std::vector<uint8_t> out(0x10000 + 64, 0xEE);
  EXPECT_EQ(save_screen_picture_unpack(big.data(), uint32_t(big.size()), out.data(), 0x10000), 0);
  // A block that fits the file buffer but claims more than the picture buffer holds.
  const fixture::Bytes wide = fixture::packed_block(fixture::Bytes(0x12000, 0), '0');
  ASSERT_LE(wide.size(), 0x8000u);
  EXPECT_LE(save_screen_picture_unpack(wide.data(), uint32_t(wide.size()), out.data(), 0x10000),
            0x10000);
  for (uint32_t i = 0x10000; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
}

class SaveScreenPictureLoad : public SaveScreenDraw {};

// The made data holds no slot picture of area 0x200's save point: every try is refused, five in
// all, and the dark rectangle stays.
TEST_F(SaveScreenPictureLoad, APictureThatCannotBeSetUpIsTriedFiveTimes) {
  g_SaveLoad.variant = kSvldSave;
  g_SaveLoad.directories[0].slots[0].in_use = 1;
  g_SaveLoad.directories[0].slots[0].area = 0x200;
  save_screen_picture_reset();
  save_screen_picture_request();
  for (int32_t k = 0; k < 4; ++k) save_screen_picture_step();
  EXPECT_EQ(g_SaveLoad.screen.picture.tries, 1);  // still trying
  save_screen_picture_step();
  EXPECT_EQ(g_SaveLoad.screen.picture.tries, 0);
  EXPECT_EQ(g_SaveLoad.screen.picture.state, 0);  // given up until the next request
  for (int32_t k = 0; k < 5; ++k) save_screen_picture_step();
  // The list shows the slot with the dark rectangle where its picture would be.
  g_SaveLoad.screen.sub_state = 1;
  g_SaveLoad.screen.layout_ready = 1;
  g_SaveLoad.screen.layout_state = 3;
  begin_frame();
  save_screen_draw();
  bool dark = false;
  for (const Sprite& sp : sprites())
    dark |= sp.x == 271 && sp.y == 195 && sp.w == 207 && sp.h == 127 && sp.colour == 0x80000000u;
  EXPECT_TRUE(dark);
  EXPECT_EQ(g_SaveLoad.screen.picture.ready, 0);
  EXPECT_EQ(g_SaveLoad.screen.picture.set, 0u);
}

// Once listing, each slot's tile shows at its own place whether the slot is used and whether
// the cursor is on it: the lit tile (u 0), the used one (u 33) or the empty one (u 66).
TEST_F(SaveScreenDraw, EachSlotsTileShowsWhetherItIsUsedAndUnderTheCursor) {
  save_variant();
  for (int i = 0; i < 100 && !g_SaveLoad.screen.layout_ready; ++i) {
    begin_frame();
    save_screen_draw();
  }
  ASSERT_EQ(g_SaveLoad.screen.layout_ready, 1);
  SaveDirectory& d = g_SaveLoad.directories[g_SaveLoad.port & 1];
  for (const uint32_t k : {2u, 5u, 9u}) d.slots[k].in_use = 1;
  g_SaveLoad.screen.sub_state = 1;
  g_SaveLoad.screen.slot_cursor = 5;
  begin_frame();
  save_screen_draw();
  const std::vector<Sprite> v = sprites();
  for (int32_t k = 0; k < 10; ++k) {
    std::vector<int32_t> us;
    for (const Sprite& s : v)
      if (s.x == 55 + 41 * k && s.y == 99 && s.w == 33 && s.h == 27) us.push_back(s.u);
    const int32_t want = k == 5 ? 0 : (k == 2 || k == 9) ? 33 : 66;
    EXPECT_EQ(us, std::vector<int32_t>{want}) << k;
  }
}

}  // namespace
