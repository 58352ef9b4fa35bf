// The options menu's pictures in the depth-sorted list of a started program's frame: the
// register writes around them, and the pieces at the places the layouts give.
#include <gtest/gtest.h>

#include <vector>

#include "class/c_system.h"
#include "game/menu/menu_frame_fixture.h"
#include "game/menu/options_layout.h"
#include "game/menu/options_menu.h"

namespace {

// Fixture that registers a one-texture picture set for the menu to draw with, and reads back from
// the main list what options_menu_draw put there. The language code is global, so it is saved here
// and put back in TearDown.
class OptionsDraw : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    language_ = g_System.language_code;
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    fixture::TexSetSpec spec;
    spec.textures = {{8, 8, 0, 0, 0}};
    const fixture::Bytes set = fixture::texture_set(spec);
    // The set is copied into console memory because vram_register_set is given this copy, while
    // the vector it was built in ends with SetUp.
    auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
    std::memcpy(at, set.data(), set.size());
    set_ = vram_register_set(at, 7, 0x10e, kVramLookUpOnly);
  }
  void TearDown() override {
    if (set_) vram_unregister_set(set_);
    g_System.language_code = language_;
    // Must follow the language's restore: the layout is picked by language code, and later tests
    // would otherwise start on this test's layout.
    options_pick_layout();
    MenuFrame::TearDown();
  }
  // The records of a bucket of the depth-sorted list, in drawing order.
  static std::vector<const uint8_t*> sorted_bucket(uint32_t n) {
    const PrimList& l = g_PrimLists[kPrimListMain];
    std::vector<const uint8_t*> out;
    // The list starts with a table of 32-bit links, one for each bucket. Bucket n's link sits at
    // current + 4n, and an empty bucket links straight to the next one's word.
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    const uint32_t next_bucket = l.current + 4 * (n + 1);
    // The cap of 2000 records keeps a chain that loops back on itself from hanging the test.
    while (link && link != next_bucket && out.size() < 2000) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      out.push_back(r);
      link = w32(r, 0) & 0x7fffffff;
    }
    return out;
  }
  // The register writes of a bucket: (register, value) in drawing order.
  static std::vector<std::pair<uint32_t, uint64_t>> registers(uint32_t bucket) {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (const uint8_t* r : sorted_bucket(bucket))
      if (prim_kind(w32(r, 4)) == 1) out.push_back({w32(r, 4) & 0x7ff, w64(r, 8)});
    return out;
  }
  struct Piece {
    int32_t x, y, w, h;
  };
  static std::vector<Piece> pieces() {
    std::vector<Piece> out;
    for (const uint8_t* r : sorted_bucket(1)) {
      // Position and size each pack two 16-bit halves. X counts 16 units a pixel from 0x7000 and Y
      // counts 8 from 0x7900. The int16_t cast brings back a negative X: 0x6e00 - 0x7000 is -512,
      // which is pixel -32.
      const uint32_t xy = w32(r, 32), size = w32(r, 40);
      out.push_back({int32_t(int16_t((xy & 0xffff) - 0x7000)) / 16,
                     int32_t((xy >> 16) - 0x7900) / 8, int32_t(size & 0xffff) / 16,
                     int32_t(size >> 16) / 16});
    }
    return out;
  }
  static bool has(const std::vector<Piece>& ps, Piece p) {
    for (const Piece& q : ps)
      if (q.x == p.x && q.y == p.y && q.w == p.w && q.h == p.h) return true;
    return false;
  }

  uint8_t language_ = 0;
  TextureRecord* set_ = nullptr;
};

TEST_F(OptionsDraw, PicturesSitBetweenTheRegisterWritesAtTheLayoutsPlaces) {
  ASSERT_NE(set_, nullptr);
  struct Case {
    uint8_t language;
    int8_t row;
    int32_t arrow_left, arrow_right;
  } cases[] = {{3, 10, 280, 444}, {1, 2, 290, 454}};
  for (const Case& c : cases) {
    begin_frame();
    // Each language starts from an empty list, so pieces of the case before cannot satisfy this
    // one.
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    g_System.language_code = c.language;
    OptionsRecord r;
    options_menu_open(&r, kFromTitle);
    options_pick_layout();
    // Setting the state and page by hand skips the loading and fading that normally come before
    // the main page.
    r.state = 4;
    r.page = kOptPageMain;
    r.picture_set = set_;
    r.cursor = c.row;
    options_menu_draw(&r);
    EXPECT_EQ(registers(0),
              (std::vector<std::pair<uint32_t, uint64_t>>{{0x47, 0x517fd}, {0x14, 0x61}}));
    EXPECT_EQ(registers(2),
              (std::vector<std::pair<uint32_t, uint64_t>>{{0x47, 0x5000f}, {0x14, 1}}));
    const std::vector<Piece> ps = pieces();
    ASSERT_FALSE(ps.empty());
    EXPECT_TRUE(has(ps, {156, 13, 200, 38}));  // the title
    // The backdrop is drawn first, from its corner tile.
    EXPECT_EQ(ps.front().w, 64);
    EXPECT_TRUE(has(ps, {-32, -64, 64, 64}));
    // 63 steps of 8 pixels from the corner tile, at (472, 440).
    EXPECT_TRUE(has(ps, {-32 + 8 * 63, -64 + 8 * 63, 64, 64}));
    // Bullets on the buttons, and the cursor row's arrows only.
    EXPECT_TRUE(has(ps, {39, 335, 17, 19}));
    EXPECT_TRUE(has(ps, {271, 335, 17, 19}));
    const OptionsLayout& l = options_current_layout();
    const int32_t arrow_y = l.label_y[c.row] - 1;
    EXPECT_TRUE(has(ps, {c.arrow_left, arrow_y, 18, 21})) << int(c.language);
    EXPECT_TRUE(has(ps, {c.arrow_right, arrow_y, 18, 21}));
    int arrows = 0;
    // The size 18 x 21 marks an arrow. Counting them shows that no other row drew any, which the
    // two position checks alone would miss.
    for (const Piece& p : ps) arrows += p.w == 18 && p.h == 21;
    EXPECT_EQ(arrows, 2);
  }
}

}  // namespace
