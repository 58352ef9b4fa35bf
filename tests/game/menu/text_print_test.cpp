#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "shell/frame_pacing.h"
#include "text_chars_trace.h"
#include "text_world.h"

namespace text_test {
namespace {

class TextPrint : public TextWorld {
 protected:
  TextSystem& ts = g_TextSystem;
  // The print codes of the first queued record, without its end byte.
  std::vector<uint8_t> codes() const {
    const bool page_byte = ts.language_code == 9 || ts.language_code == 10;
    std::vector<uint8_t> out;
    for (const uint8_t* p = ts.print_queue + 16; *p;) {
      const uint8_t b = *p;
      const int n = b >= 0xfa && b <= 0xfe      ? (page_byte ? 3 : 2)
                    : b < 0x10 || b == 0xf2     ? 2
                    : b == 0xf3 && p[1] == 0x29 ? 3
                                                : 1;
      out.insert(out.end(), p, p + n);
      p += n;
    }
    return out;
  }
  uint32_t position() const { return word(ts.print_queue, 0); }
};

// Code 3: digit zero 0xFA 0x10, space 0xFA 0x00, minus 0xFA 0x0D.
constexpr uint8_t D = 0x10, SP = 0x00, M = 0x0d;

TEST_F(TextPrint, TheFormatterWritesGlyphCodes) {
  static const uint8_t kString[] = {0xfa, 0x21, 0xf3, 0x09, 0x02, 0xf2, 0x05,
                                    0xf3, 0x29, 0x03, 0xf3, 0x11, 0xff};
  static const uint8_t kShort[] = {0xfa, 0x21, 0xff};
  struct Case {
    const char* name;
    std::function<void()> print;
    std::vector<uint8_t> expected;
  };
  auto p = [this](const char* f, auto... a) { moji_print(ts, 0, 0, 0, 128, 16, 20, f, a...); };
  const Case cases[] = {
      {"%5d", [&] { p("%5d", 42); }, {0xfa, SP, 0xfa, SP, 0xfa, SP, 0xfa, D + 4, 0xfa, D + 2}},
      {"%-5d", [&] { p("%-5d", 42); }, {0xfa, D + 4, 0xfa, D + 2, 0xfa, SP, 0xfa, SP, 0xfa, SP}},
      {"%05d", [&] { p("%05d", -42); }, {0xfa, D, 0xfa, D, 0xfa, M, 0xfa, D + 4, 0xfa, D + 2}},
      {"%-5d-", [&] { p("%-5d", -42); }, {0xfa, M, 0xfa, D + 4, 0xfa, D + 2, 0xfa, SP, 0xfa, SP}},
      {"%d", [&] { p("%d", -7); }, {0xfa, M, 0xfa, D + 7}},
      {"%3r", [&] { p("%3r%d", 7); }, {0x01, 0x03, 0xfa, D + 7}},
      {"%r", [&] { p("%r%d", 5, 7); }, {0x01, 0x05, 0xfa, D + 7}},
      {"%a", [&] { p("%a", 0x140); }, {0x02, 0x40}},
      {"%%", [&] { p("%%x\x82\x60"); }, {0xfa, 0x21}},
      {"other letter", [&] { p("%qz\x82\x60"); }, {0xfa, 0x21}},
      {"unknown pair", [&] { p("\x01\x82\x60"); }, {0xfa, 0x21}},
      {"%s",
       [&] { p("%s", kString); },
       {0xfa, 0x21, 0x01, 0x02, 0xf2, 0x05, 0xf3, 0x29, 0x03, 0xf3, 0x11}},
      {"%4s", [&] { p("%4s", kShort); }, {0xfa, SP, 0xfa, SP, 0xfa, 0x21}},
      {"%s null", [&] { p("%s", static_cast<const uint8_t*>(nullptr)); }, {}},
  };
  for (const Case& c : cases) {
    moji_init();
    c.print();
    EXPECT_EQ(codes(), c.expected) << c.name;
  }
  moji_init();
  EXPECT_EQ(moji_print(ts, 0, 0, 0, 128, 16, 20, ""), 0);
  EXPECT_EQ(ts.queue_write, ts.print_queue);
}

TEST_F(TextPrint, RecordsKeepTheirWordsAndFollowOnAtTheNextWord) {
  EXPECT_NE(moji_print(ts, 100, 50, 2, 0x60, 16, 20, "\x82\x60"), 0);
  EXPECT_EQ(position(), 100u | 50u << 12 | 2u << 24);
  EXPECT_EQ(word(ts.print_queue, 4), 0x160u);
  EXPECT_EQ(word(ts.print_queue, 8), 16u | 20u << 8);
  // 16 + 2 codes + the end byte: the next record starts at (18 + 5) & ~3.
  EXPECT_EQ(ts.queue_write - ts.print_queue, 20);
  moji_print_plain(ts, 1, 2, 21, 21, "\x82\x60");
  // Plain text is colour 0 at its place, at a fixed alpha.
  EXPECT_EQ(word(ts.print_queue + 20, 0), 1u | 2u << 12);
  EXPECT_EQ(word(ts.print_queue + 20, 4), 0x180u);
}

TEST_F(TextPrint, CentredRecordsStoreTheirCentredPosition) {
  static const uint8_t kBreak[] = {0xf2, 0x00, 0xff};
  moji_print_centred(ts, 256, 10, 0, 128, 16, 20, "%d", 123);
  EXPECT_EQ(position() & 0xfff, 232u);
  EXPECT_EQ(position() >> 28, 0u);
  moji_init();
  moji_print_centred_xy(ts, 256, 224, 0, 128, 16, 20, "%s", kBreak);
  EXPECT_EQ((position() >> 12) & 0xfff, 204u);
  moji_init();
  // Text centred past the left edge starts at the edge.
  moji_print_centred(ts, 8, 10, 0, 128, 16, 20, "%d", 123456);
  EXPECT_EQ(position() & 0xfff, 0u);
  // The width measure trims kerned glyphs (capital I) but never digits.
  EXPECT_EQ(moji_text_width(ts, 16, 20, "\x82\x68%d", 10), 16 - 1 - 9 + 32);
}

TEST_F(TextPrint, ShiftJisTextUsesTheLanguagesTable) {
  moji_print(ts, 0, 0, 0, 128, 16, 20, "\x82\x60");
  EXPECT_EQ(codes(), (std::vector<uint8_t>{0xfa, 0x21}));
  language(9);
  moji_print(ts, 0, 0, 0, 128, 16, 20, "\x83\x40%d", 3);
  // Table J: the first katakana is glyph 0x60; two-byte glyph codes carry a page byte.
  EXPECT_EQ(codes(), (std::vector<uint8_t>{0xfa, 0x00, 0x60, 0xfa, 0x00, 0x03}));
}

TEST_F(TextPrint, ALongRecordIsCutAtAWholeGlyphAndAFullQueueRefuses) {
  std::vector<uint8_t> s;
  for (int i = 0; i < 4000; ++i) s.insert(s.end(), {0xfa, 0x21});
  s.push_back(0xff);
  EXPECT_NE(moji_print(ts, 0, 0, 0, 128, 16, 20, "%s", s.data()), 0);
  const std::vector<uint8_t> c = codes();
  EXPECT_EQ(c.size() % 2, 0u);
  EXPECT_LE(16 + c.size() + 1, kPrintQueueBytes);
  EXPECT_LE(ts.queue_write, ts.print_queue + kPrintQueueBytes);
  EXPECT_EQ(moji_print(ts, 0, 0, 0, 128, 16, 20, "\x82\x60"), 0);
  ts.font_pages[0] = nullptr;  // the frame lays the queue out but draws no quads
  frame();
  EXPECT_EQ(ts.queue_write, ts.print_queue);
  EXPECT_NE(moji_print(ts, 0, 0, 0, 128, 16, 20, "\x82\x60"), 0);
}

TEST_F(TextPrint, AGlyphIsAColourQuadAndSixShadowsInTheTwoDList) {
  g_TextSystem.depth_base = 2;
  moji_print(ts, 100, 40, 2, 0x60, 16, 20, "%s", bytes({0xfa, 0xd2, 0xff}).data());
  frame();
  const std::vector<const uint8_t*> b = bucket(4);
  ASSERT_EQ(b.size(), 9u);  // TEX1 0x60, six shadows, the colour quad, TEX1 0x61
  EXPECT_EQ(word(b[0], 8), 0x60u);
  EXPECT_EQ(word(b[8], 8), 0x61u);
  const uint8_t* colour = b[7];
  EXPECT_EQ(prim_kind(word(colour, 4)), 17u);
  EXPECT_EQ(word(colour, 4) & 0x7ff, 0x314u);
  EXPECT_EQ(word(colour, 8), 0x90u | 0x28u << 8 | 0x20u << 16 | 0x60u << 24);
  EXPECT_EQ(word(colour, 16), emu::to_addr(&pages_[0]));
  EXPECT_EQ(word(colour, 20), 1u << 16);  // texture 0, palette 1 (index 0xD2 on code 3)
  EXPECT_EQ(word(colour, 24), uint32_t(2 * 256 + 8) | uint32_t(1 * 320 + 8) << 16);
  EXPECT_EQ(word(colour, 32), uint32_t((100 + 1792) * 16) | uint32_t((40 + 3872) * 8) << 16);
  EXPECT_EQ(word(colour, 36), 2u + 0xfffc);
  const uint8_t* outer = b[2];  // shadow 5: two further out, a third of the alpha
  EXPECT_EQ(word(outer, 4) & 0x7ff, 0x354u);
  EXPECT_EQ((word(outer, 4) >> 11) & 0xff, 0x64u);
  EXPECT_EQ(outer[15], 0x60 / 3);
  EXPECT_EQ(word(outer, 32) & 0xffff, uint32_t((98 + 1792) * 16));
  EXPECT_EQ(word(outer, 24) >> 16, uint32_t(1 * 320 + 8 - 8));
  EXPECT_EQ(word(outer, 36), 2u + 0xfffb);
}

TEST_F(TextPrint, NothingIsDrawnOnASkippedFrameOrFromAnEmptySlot) {
  moji_print(ts, 0, 0, 0, 128, 16, 20, "\x82\x60");
  SkipDraw = 1;
  frame();
  SkipDraw = 0;
  for (const uint8_t* r : bucket(4)) EXPECT_NE(prim_kind(word(r, 4)), 17u);
  g_TextSystem.font_pages[0] = nullptr;
  for (int i = 0; i < 2; ++i) {
    moji_print(ts, 0, 0, 0, 128, 16, 20, "\x82\x60");
    frame();
    for (const uint8_t* r : bucket(4)) EXPECT_NE(prim_kind(word(r, 4)), 17u);
  }
  EXPECT_EQ(ts.queue_write, ts.print_queue);
}

// In the two-byte languages a printed glyph's page byte Q chooses the font slot: below 0x10
// slot 1 (slot 0 for texture 0), 0x10-0x1F slot 0, 0x20-0x2F slot 2; the texture is Q & 15.
// A page byte with a low nibble of 0 is page 0's; one beyond them draws nothing.
TEST_F(TextPrint, ATwoBytePageByteChoosesTheFontSlot) {
  language(9);
  for (uint32_t kind = 1; kind <= 3; ++kind) moji_set_font_page(&pages_[kind - 1], kind);
  const struct {
    uint8_t q;
    int slot;
    uint32_t texture;
  } cases[] = {{0x00, 0, 0}, {0x03, 1, 3}, {0x15, 0, 5}, {0x1e, 0, 14},
               {0x25, 2, 5}, {0x20, 0, 0}, {0x31, -1, 0}};
  for (const auto& c : cases) {
    moji_print(ts, 0, 0, 0, 128, 16, 20, "%s", bytes({0xfa, c.q, 0x21, 0xff}).data());
    frame();
    std::vector<const uint8_t*> quads;
    for (const uint8_t* r : bucket(4))
      if (prim_kind(word(r, 4)) == 17) quads.push_back(r);
    if (c.slot < 0) {
      EXPECT_TRUE(quads.empty()) << int(c.q);
      continue;
    }
    ASSERT_EQ(quads.size(), 7u) << int(c.q);  // six shadows and the colour quad
    for (const uint8_t* q : quads) {
      EXPECT_EQ(word(q, 16), emu::to_addr(&pages_[c.slot])) << int(c.q);
      EXPECT_EQ(word(q, 20), c.texture) << int(c.q);
    }
  }
}

std::string trace_line(unsigned first, unsigned second, const std::vector<uint8_t>& codes) {
  char part[8];
  std::snprintf(part, sizeof part, "%02x %02x:", first, second);
  std::string line = part;
  for (uint8_t c : codes) {
    std::snprintf(part, sizeof part, " %02x", c);
    line += part;
  }
  return line;
}

// Every character pair of each language group's table, printed alone, gives the glyph its trace
// holds (a pair listed twice in a table prints the first entry's glyph both times).
TEST_F(TextPrint, EveryPairOfEachLanguageGroupsTablePrintsTheGlyphItsTraceHolds) {
  for (const CharTrace& t : kCharTraces) {
    SCOPED_TRACE(int(t.language));
    language(t.language);
    std::istringstream lines(t.lines);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
      unsigned first = 0, second = 0;
      if (std::sscanf(line.c_str(), "%x %x:", &first, &second) != 2) continue;
      const char pair[3] = {char(first), char(second), 0};
      moji_init();
      moji_print(ts, 0, 0, 0, 128, 16, 20, pair);
      EXPECT_EQ(trace_line(first, second, codes()), line);
      ++checked;
    }
    EXPECT_EQ(checked, 256);
  }
}

}  // namespace
}  // namespace text_test
