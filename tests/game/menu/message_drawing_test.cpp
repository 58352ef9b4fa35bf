// What the window draws: its glyph quads, the cursor cell's wait icon, the dark band, and the
// escapes that shape the glyphs (italic, wide glyphs, fades, timed closes).
#include "text_world.h"

namespace text_test {
namespace {

class WindowDrawing : public TextWorld {
 protected:
  void open(const Bytes& message, uint32_t flags = 0) {
    const Bytes b = fixture::message_bank({{message}});
    moji_set_message_bank(chunk(b), uint32_t(b.size()));
    ASSERT_EQ(moji_msg_open(0, flags, 0, 0), 0);
  }
  static int kind_count(const std::vector<const uint8_t*>& b, uint32_t kind) {
    int n = 0;
    for (const uint8_t* r : b) n += prim_kind(word(r, 4)) == kind;
    return n;
  }
  const GlyphCell& cell(int i) { return g_TextSystem.window_cells[i]; }
};

TEST_F(WindowDrawing, WindowGlyphsDrawInBucketsThreeFourAndFiveAndTheBandBehindDocuments) {
  open({0xfa, 0x21, 0xf3, 0x02, 0xff, 0xff});
  g_System.state_b |= 0x8000000;  // a document is read
  frame();
  frame();
  const std::vector<const uint8_t*> colour = bucket(3);
  ASSERT_EQ(kind_count(colour, 17), 1);
  EXPECT_EQ(word(colour[0], 8) >> 24, 0x80u);
  EXPECT_EQ(colour[0][15], 0x80);  // the window's fade value is full
  EXPECT_EQ(kind_count(bucket(4), 17), 4);
  EXPECT_EQ(kind_count(bucket(4), 13), 1);
  EXPECT_EQ(kind_count(bucket(5), 17), 2);
  for (const uint8_t* r : bucket(4)) {
    if (prim_kind(word(r, 4)) == 13) {
      EXPECT_EQ(r[15], 72);
    }
  }
  // The timed close that never comes keeps the window until its caller closes it.
  for (int f = 0; f < 20; ++f) frame();
  EXPECT_EQ(moji_msg_active(), 1);
  moji_msg_close(0);
  EXPECT_EQ(moji_msg_flags() & 0x3003, 0x3u);
  EXPECT_NE(moji_msg_flags() & 0x4000, 0u);  // closed while a document is read
}

TEST_F(WindowDrawing, ATimedCloseEndsTheWindowKeepingOnlyItsOpenFlags) {
  open({0xfa, 0x21, 0xf3, 0x02, 0x00, 0x02});
  int frames = 0;
  while (moji_msg_active() && frames < 20) frame(), ++frames;
  EXPECT_EQ(frames, 6);  // two to type, the first call, then the countdown passes 0 at 2 -> -1
  EXPECT_EQ(moji_msg_flags(), 0x3u);
}

TEST_F(WindowDrawing, TheWaitIconBobsInTheCursorCellUntilAButtonIsPressed) {
  open({0xf3, 0x03, 0xfa, 0x21, 0xf5});
  frame();  // the wait starts
  std::vector<int> ys;
  for (int f = 0; f < 32; ++f) {
    frame();
    ys.push_back((cell(0).screen[1] + cell(0).screen[3]) / 2);
  }
  EXPECT_EQ(window().glyph_count, 1);
  // Glyph 124 of the Latin page 0 (16 x 20 cells), 16 x 16 texels from its corner.
  EXPECT_EQ(cell(0).tex[0], 12 * 16 * 16);
  EXPECT_EQ(cell(0).tex[1], 7 * 20 * 16);
  EXPECT_EQ(cell(0).tex[3] - cell(0).tex[1], 256);
  EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 410);
  EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 414);
  EXPECT_EQ(ys.back(), 410);
  frame(g_TextSystem.language.confirm);
  frame();  // the countdown the open set runs out
  frame();
  EXPECT_EQ(window().glyph_count, 2);  // the glyph after the wait, beside the icon's cell
}

TEST_F(WindowDrawing, ItalicShearsTheBottomCornersAndWideGlyphsGrow) {
  open({0xf3, 38, 0, 0, 0xfa, 0x21, 0xf3, 39, 0, 0, 0xfa, 0x22}, 0x20000000);
  window().cursor_x = 100;
  window().cursor_y = 50;
  frame();  // the open's countdown of one frame
  frame();
  EXPECT_EQ(cell(0).shear[0], 100 - 19 / 3);
  EXPECT_EQ(cell(0).shear[1], 50 + 21);
  EXPECT_EQ(cell(0).shear[2], 100 - 19 / 3 + 19);
  EXPECT_EQ(cell(1).shear[0], 0);
  EXPECT_EQ(cell(1).screen[0], 100 + 19);

  language(1);
  for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages_[kind - 1], kind);
  // Two wide glyphs, then a space that takes their widening back.
  open({0xfb, 0x01, 0xfb, 0x02, 0xf4, 0x01, 0xfa, 0x03}, 0x20000000);
  window().cursor_x = 0;
  window().cursor_y = 0;
  for (int f = 0; f < 3; ++f) frame();
  EXPECT_EQ(cell(0).screen[1], -1);
  EXPECT_EQ(cell(0).screen[3], 22);
  EXPECT_EQ(cell(0).screen[2], 21);
  EXPECT_EQ(cell(1).screen[0], 21);
  EXPECT_EQ(cell(2).screen[0], 19 * 3);
}

TEST_F(WindowDrawing, FadesOverNoFramesAreDoneAtOnce) {
  open({0xf3, 42, 0, 0xfa, 0x21, 0xf3, 43, 0, 0xfa, 0x22, 0xf5}, 0x20000000);
  for (int f = 0; f < 3; ++f) frame();
  EXPECT_EQ(window().glyph_count, 2);
  EXPECT_EQ(window().fade_value, 0);  // faded out at once
  open({0xf3, 42, 4, 0xfa, 0x21, 0xf5});
  frame();
  EXPECT_EQ(window().fade_value, 0x2000);
}

// On codes 9 and 10 a glyph is three bytes, and the space's look back steps three bytes over
// one but two over a code, known by its byte two back being 0xF0 or more. A wide glyph of index
// 0xF0 before a one-byte code is so stepped over as one two-byte unit, and still counted.
TEST_F(WindowDrawing, ASpaceOnCodeNineTakesBackTheWideningOfAGlyphOfIndexF0) {
  language(9);
  for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages_[kind - 1], kind);
  open({0xfa, 0x01, 0xf0, 0xf7, 0xf4, 0x01, 0xfa, 0x00, 0x03, 0xf5}, 0x20000000);
  window().cursor_x = 0;
  window().cursor_y = 0;
  for (int f = 0; f < 3; ++f) frame();
  ASSERT_EQ(window().glyph_count, 2);
  EXPECT_EQ(cell(0).screen[2], 21);     // the wide glyph, two wider than the advance
  EXPECT_EQ(cell(1).screen[0], 19 * 2);  // after the space, where it would be without widening
}

}  // namespace
}  // namespace text_test
