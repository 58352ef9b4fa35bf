/*
 * Checks how message text is looked up in banks and how glyph codes become texture rectangles. The
 * bank tests build a small bank, place it in console memory and install it with an explicit byte
 * size, which bounds later lookups. Main bank, secondary bank and font pages all live in the
 * shared g_TextSystem, so the order of set, push and pop calls decides what a lookup returns. The
 * last test needs no bank: it decodes single codes under a chosen language.
 */
#include "fixtures/message_bank_builder.h"
#include "game/menu/text_internal.h"
#include "text_world.h"

namespace text_test {
namespace {

using fixture::message_bank;

class MessageBanks : public TextWorld {};

// Copies up to the first 0xff without a length limit, so the string must be terminated; a glyph
// index of 0xff would also end it.
std::vector<uint8_t> text(const uint8_t* s) {
  std::vector<uint8_t> out;
  while (*s != 0xff) out.push_back(*s++);
  return out;
}

TEST_F(MessageBanks, LookupsGiveTheEmptyStringOutsideTheirGroupsAndMessages) {
  // Three groups; group 1 has three messages (first value 8).
  const Bytes bank = message_bank({{{0xfa, 0x21}}, {{0xfa, 1}, {0xfa, 2}, {0xfa, 3}}, {}});
  // The group table comes first, two bytes per group, so three groups put group 0 at offset 6.
  ASSERT_EQ(bank[0], 6);
  moji_set_message_bank(chunk(bank), uint32_t(bank.size()));
  struct Case {
    uint32_t group, index;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {0, 0, {0xfa, 0x21}}, {1, 2, {0xfa, 3}}, {1, 3, {}},           {2, 0, {}},
      {3, 0, {}},           {0, 0xffff, {}},   {0xffffffffu, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(moji_get_message(c.group, c.index)), c.expected) << c.group << " " << c.index;
  // The count is one below the number of messages: 2 for group 1's three.
  EXPECT_EQ(moji_group_count(1), 2);
  EXPECT_EQ(moji_group_count(7), 0);
  moji_init();
  g_TextSystem.main_bank = TextBank{};
  // With no bank the count is 0xffff, unlike the 0 given for a group missing from a bank.
  EXPECT_EQ(moji_group_count(0), 0xffff);
  EXPECT_EQ(moji_get_group(0), nullptr);
}

TEST_F(MessageBanks, OffsetsPastTheChunkReadAsTheEmptyString) {
  Bytes bank = message_bank({{{0xfa, 0x21}, {0xfa, 0x22}}});
  const size_t size = bank.size();
  // Message 1's offset names a byte past the chunk; group 1's offset lies past it too.
  bank[2 + 2] = uint8_t(size + 40);
  bank.push_back(0xfa);
  // The size passed stops before the extra 0xfa, so that byte must not count as part of the bank.
  moji_set_message_bank(chunk(bank), uint32_t(size));
  EXPECT_EQ(text(moji_get_message(0, 0)), (std::vector<uint8_t>{0xfa, 0x21}));
  EXPECT_EQ(*moji_get_message(0, 1), 0xff);
  Bytes groups = {4, 0, 0x40, 0};  // two groups, the second at 0x40 of a 4-byte bank
  moji_set_message_bank(chunk(groups), 4);
  EXPECT_EQ(*moji_get_message(1, 0), 0xff);
  // Group 0's offset, 4, is already the bank's end, so the open is refused with 0.
  EXPECT_EQ(moji_msg_open_bank1(0, 0, 0, 0), 0);
}

TEST_F(MessageBanks, TheSecondaryBankIsACopyThatOutlivesItsChunk) {
  const Bytes bank = message_bank({{{0xfa, 0x10}}});
  const uint32_t at = chunk(bank);
  moji_set_secondary_bank(at, uint32_t(bank.size()));
  // Wiping the source shows whether the lookup still depends on it.
  std::memset(emu::to_ptr<uint8_t>(at), 0, bank.size());
  EXPECT_EQ(text(moji_get_message_bank2(0, 0)), (std::vector<uint8_t>{0xfa, 0x10}));
  EXPECT_EQ(moji_group2_count(0), 0);
}

TEST_F(MessageBanks, OnePushIsKeptAndTheFontPageSlotOneComesBackOnThePop) {
  const Bytes a = message_bank({{{0xfa, 1}}}), b = message_bank({{{0xfa, 2}}}),
              c = message_bank({{{0xfa, 3}}});
  moji_set_message_bank(chunk(a, 0), uint32_t(a.size()));
  moji_push_message_bank(chunk(b, 0x100), uint32_t(b.size()));
  // There is one slot for a kept bank: this push stores b over a.
  moji_push_message_bank(chunk(c, 0x200), uint32_t(c.size()));
  EXPECT_EQ(moji_get_message(0, 0)[1], 3);
  moji_set_font_page(&pages_[2], 4);  // the alternative page
  EXPECT_EQ(g_TextSystem.font_pages[1], &pages_[2]);
  moji_pop_message_bank();
  // The first kept bank is lost: the pop brings back the second-latest.
  EXPECT_EQ(moji_get_message(0, 0)[1], 2);
  EXPECT_EQ(g_TextSystem.font_pages[1], &pages_[1]);
  moji_set_font_page(&pages_[0], 0);
  EXPECT_EQ(g_TextSystem.font_pages[0], &pages_[0]);
}

TEST_F(MessageBanks, GlyphsChooseRowColumnPaletteAndCellSize) {
  struct Case {
    uint8_t language;
    std::vector<uint8_t> code;
    bool printed;
    uint8_t page, palette, row, column;
    // Left, top, right, bottom in sixteenths of a texel, with half a texel (8) added to left and
    // top only. Column 1, row 2 of 16 x 20 cells gives 264, 648, 512, 960.
    uint16_t tex[4];
    // Not the same as a page field of 0: the first case has page field 0 with palette 1, and is
    // false.
    bool page0;
  };
  const Case cases[] = {
      // Printed Latin: indices from 0xC0 are rows 0-3 through palette 1.
      {3, {0xfa, 0xc5}, true, 0, 1, 0, 5, {5 * 256 + 8, 8, 6 * 256, 320}, false},
      {3, {0xfa, 0x21}, true, 0, 0, 2, 1, {264, 2 * 320 + 8, 512, 3 * 320}, true},
      // Japanese page 3: page field 1, palette 1, the 20 x 20 cell.
      {1, {0xfd, 0x10}, false, 1, 1, 1, 0, {8, 328, 320, 640}, false},
      // A Chinese page byte whose low bits are 0 is page 0.
      {9, {0xfa, 0x10, 0x05}, false, 0, 0, 0, 5, {5 * 256 + 8, 8, 6 * 256, 256}, true},
  };
  for (const Case& c : cases) {
    language(c.language);
    moji::Glyph g;
    ASSERT_TRUE(moji::decode_glyph(c.code.data(), c.code.data() + c.code.size(), c.printed, &g));
    EXPECT_EQ(g.page_field, c.page);
    EXPECT_EQ(g.palette_field, c.palette);
    EXPECT_EQ(g.row, c.row);
    EXPECT_EQ(g.index & 15, c.column);
    EXPECT_EQ(g.page0, c.page0);
    uint16_t tex[4];
    moji::glyph_texture(g, tex);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tex[i], c.tex[i]) << int(c.language) << " " << i;
  }
}

}  // namespace
}  // namespace text_test
