#include <algorithm>

#include "game/sound/sound_manager.h"
#include "text_world.h"

namespace text_test {
namespace {

using fixture::message_bank;

class MessageWindows : public TextWorld {
 protected:
  uint32_t decide() const { return g_TextSystem.language.confirm; }
  uint32_t cancel() const { return g_TextSystem.language.cancel; }
  void bank(const std::vector<fixture::MessageGroupSpec>& groups) {
    const Bytes b = message_bank(groups);
    moji_set_message_bank(chunk(b), uint32_t(b.size()));
  }
  void secondary(const std::vector<fixture::MessageGroupSpec>& groups) {
    const Bytes b = message_bank(groups);
    moji_set_secondary_bank(chunk(b, 0x8000), uint32_t(b.size()));
  }
  // Message 0 of group 0 alone.
  void open(const Bytes& message, uint32_t flags = 0, int32_t default_answer = 0) {
    bank({{message}});
    ASSERT_EQ(moji_msg_open(0, flags, 0, default_answer), 0);
  }
  int glyphs() { return window().glyph_count; }
};

Bytes repeat(const Bytes& unit, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.insert(b.end(), unit.begin(), unit.end());
  return b;
}

TEST_F(MessageWindows, AGlyphIsTypedTheFrameAfterTheOpenAndTheWindowClosesTheFrameAfter) {
  open({0xfa, 0x21});
  EXPECT_EQ(moji_msg_active(), 1);
  frame();
  EXPECT_EQ(glyphs(), 0);
  EXPECT_EQ(moji_msg_active(), 1);
  frame();
  EXPECT_EQ(glyphs(), 1);
  EXPECT_EQ(moji_msg_active(), 1);
  EXPECT_EQ(g_TextSystem.window_cells[0].tex[0], 1 * 16 * 16 + 8);
  frame();
  EXPECT_EQ(moji_msg_active(), 0);
}

TEST_F(MessageWindows, AnIntervalTypesEveryFewFramesAndCancelTypesTheRestOfThePage) {
  Bytes m = {0xf3, 33, 0, 3};
  const Bytes five = repeat({0xfa, 0x21}, 5);
  m.insert(m.end(), five.begin(), five.end());
  m.push_back(0xf5);  // the pause keeps the page up for a frame before the end
  open(m);
  std::vector<int> typed_at;
  for (int f = 1; f <= 8; ++f) {
    const int before = glyphs();
    frame();
    if (glyphs() > before) typed_at.push_back(f);
  }
  EXPECT_EQ(typed_at, (std::vector<int>{4, 8}));
  frame(cancel());
  EXPECT_EQ(glyphs(), 5);
}

TEST_F(MessageWindows, DecideSpeedsUpOnlyOnceTwoGlyphsOfThePageAreTyped) {
  Bytes m = repeat({0xfa, 0x21}, 6);
  m.push_back(0xf5);
  open(m);
  frame();
  frame();
  ASSERT_EQ(glyphs(), 1);
  frame(decide());
  EXPECT_EQ(window().flags & msgflag::kFast, 0u);
  EXPECT_EQ(glyphs(), 1);
  frame();
  ASSERT_EQ(glyphs(), 2);
  frame(decide());
  EXPECT_EQ(glyphs(), 6);
}

// Escape 17 or 16 with three choices at (0, 0), (0, 24), (0, 48).
Bytes question(uint8_t escape) { return {0xf3, escape, 3, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 48}; }

TEST_F(MessageWindows, TheSelectionWrapsAndTheLastChoiceUnderRuleOneStillCountsAsChosen) {
  open(question(17), 0, 0);
  frame();  // the question starts
  frame(0, 0x10);
  EXPECT_EQ(window().answer, 2);  // up from (0, 0) wraps to (0, 48)
  frame(0, 0x40);
  EXPECT_EQ(window().answer, 0);  // down from (0, 48) wraps to (0, 0)
  frame(0, 0x10);
  frame(decide());
  EXPECT_EQ(moji_msg_choice_now(), 3);
  frame();
  EXPECT_EQ(moji_msg_active(), 0);
  EXPECT_NE(moji_msg_flags() & kMsgWasQuestion, 0u);
  EXPECT_EQ(moji_msg_choice(), 3);
  moji_msg_close(0);
  EXPECT_EQ(moji_msg_choice(), 0);
}

// Under rule one the last choice answers like a cancel and sounds like one; every other choice,
// and the last one under rule zero, sounds as a decision.
TEST_F(MessageWindows, UnderRuleOneDecidingTheLastChoiceSoundsAsACancel) {
  constexpr uint32_t kDecideSound = 0x200030f, kCancelSound = 0x100030f;
  const struct {
    uint8_t escape;
    bool to_last;
    uint32_t sound;
  } cases[] = {{17, false, kDecideSound}, {17, true, kCancelSound}, {16, true, kDecideSound}};
  for (const auto& c : cases) {
    open(question(c.escape), 0, 0);
    frame();
    if (c.to_last) frame(0, 0x10);  // up from the first choice wraps to the last
    SoundManager& m = sound_manager();
    m.request_count = 0;
    frame(decide());
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < m.request_count; ++i) ids.push_back(m.requests[i].id);
    EXPECT_EQ(ids, std::vector<uint32_t>{c.sound}) << int(c.escape) << " " << c.to_last;
    moji_msg_close(1);
  }
}

TEST_F(MessageWindows, EqualDistancesGoToTheLaterChoice) {
  open({0xf3, 16, 3, 0, 0, 0, 0, 0, 0, 0, 24, 0, 0, 0, 24});
  frame();
  frame(0, 0x40);
  EXPECT_EQ(window().answer, 2);
}

TEST_F(MessageWindows, CancelAnswersNUnderRulesOneAndTwoAndIsIgnoredUnderRuleZero) {
  for (uint8_t escape : {16, 17, 18}) {
    open(question(escape), 0, 1);
    frame();
    frame(cancel());
    if (escape == 16) {
      EXPECT_EQ(moji_msg_choice_now(), 0);
      frame(decide());
      EXPECT_EQ(moji_msg_choice_now(), 2);  // the default answer, 1, counts as line 2
    } else {
      EXPECT_EQ(moji_msg_choice_now(), -1) << int(escape);
      EXPECT_EQ(window().answer, 3);
    }
    moji_msg_close(1);
  }
}

TEST_F(MessageWindows, ABranchOnACancelledAnswerOrAMissingMessageGoesOnPastItsTable) {
  // Cancelled (answer 2) and chosen line 1, whose table entry names message 5 of a group of one.
  for (uint32_t button : {0u, 1u}) {
    // The group has messages 0-250: the byte after the table (0xFA) names one of them, 0xFB
    // none.
    fixture::MessageGroupSpec group = {
        {0xf3, 18, 2, 0, 0, 0, 0, 0, 0, 0, 24, 0xf3, 24, 2, 0xfb, 0xfb, 0xfa, 0x33}};
    for (int i = 1; i <= 250; ++i) group.push_back({0xfa, 0x44});
    bank({group});
    ASSERT_EQ(moji_msg_open(0, 0, 0, 0), 0);
    g_TextSystem.window_cells[1] = GlyphCell{};
    frame();
    frame(button ? decide() : cancel());
    for (int f = 0; f < 4; ++f) frame();
    // Cell 0 is the question cursor's; the glyph after the table follows it.
    EXPECT_EQ(g_TextSystem.window_cells[1].tex[0], 3 * 16 * 16 + 8) << button;
    EXPECT_EQ(moji_msg_active(), 0);
  }
}

TEST_F(MessageWindows, CodesWithoutAMeaningAreSteppedOverSoTheWindowEnds) {
  const Bytes cases[] = {
      {0xf3, 45, 0xfa, 0x21},  // no escape 45
      {0xf3, 7, 0xfa, 0x21},   // escape 7 has no handler
      {0xf6, 5, 0xfa, 0x21},   // no sub-code 5
      {0x00, 0xfa, 0x21},      // a byte that is no code
      {0xf9, 0xfa, 0x21},
  };
  for (const Bytes& m : cases) {
    open(m, 0x20000000);  // typed at once
    for (int f = 0; f < 6 && moji_msg_active(); ++f) frame();
    EXPECT_EQ(moji_msg_active(), 0) << int(m[0]);
  }
}

TEST_F(MessageWindows, TypingStopsAtTheEndOfTheBankAsAtTheEndCode) {
  const Bytes b = message_bank({{repeat({0xfa, 0x21}, 3)}});
  // The chunk ends before the message's end code and its second glyph's index.
  moji_set_message_bank(chunk(b), uint32_t(b.size() - 4));
  ASSERT_EQ(moji_msg_open(0, 0x20000000, 0, 0), 0);
  g_TextSystem.window_cells[1] = GlyphCell{};
  for (int f = 0; f < 3 && moji_msg_active(); ++f) frame();
  EXPECT_EQ(moji_msg_active(), 0);
  EXPECT_EQ(g_TextSystem.window_cells[0].tex[0], 1 * 16 * 16 + 8);
  EXPECT_EQ(g_TextSystem.window_cells[1].tex[2], 0);  // the cut glyph is not typed
}

TEST_F(MessageWindows, OpensReplaceOrRefuseARunningWindow) {
  bank({{{0xfa, 0x21}, {0xfa, 0x22}}, {{0xfa, 0x23}}});
  secondary({{{0xfa, 1}}, {{0xfa, 2}}, {{0xfa, 3}}});
  ASSERT_EQ(moji_msg_open(0, 0, 0, 0), 0);
  EXPECT_EQ(moji_msg_open_bank1(0, 0, 0, 0), 0);
  EXPECT_EQ(moji_msg_open_bank2(0, 0, 0, 0), 0);
  EXPECT_EQ(moji_msg_open(1, 0, 0, 0), 0);
  EXPECT_EQ(g_TextSystem.message_number, 1);
  EXPECT_EQ(moji_msg_open(2, 0, 0, 0), 0xff);
  moji_msg_close(1);
  EXPECT_EQ(moji_msg_open_bank2(0, 0, 0, 0), 1);
  EXPECT_EQ(window().advance, 19);
  moji_msg_close(1);
  EXPECT_EQ(moji_msg_open_bank1(0, 0, 0, 0), 1);
  EXPECT_EQ(window().advance, 16);
  EXPECT_EQ(window().line_height, 20);
}

TEST_F(MessageWindows, TheItemNameIsSplicedInAndALongNameIsCutAtAWholeGlyph) {
  const Bytes name = {0xfa, 0x30, 0xfa, 0x31};
  secondary({{{0xfa, 0x01}, name}, {}, {{0xfa, 0x20, 0xf3, 32, 0, 0, 0xfa, 0x21}}});
  ASSERT_EQ(moji_msg_open_bank2(0, 0, 1, 0), 1);
  const uint8_t* s = g_TextSystem.splice;
  EXPECT_EQ(Bytes(s, s + 17),
            (Bytes{6, 0, 0, 0, 0, 0, 0xfa, 0x20, 0xf8, 3, 0xfa, 0x30, 0xfa, 0x31, 0xf8, 0, 0xfa}));
  EXPECT_EQ(Bytes(s + 17, s + 19), (Bytes{0x21, 0xff}));
  moji_msg_close(1);
  secondary({{{}, repeat({0xfa, 0x30}, 3000)}, {}, {{0xf3, 32, 0, 0, 0xfa, 0x21}}});
  ASSERT_EQ(moji_msg_open_bank2(0, 0, 1, 0), 1);
  const uint8_t* end = s + kSpliceBytes;
  const uint8_t* p = s + 6 + 2;  // past the table and the yellow colour
  while (p < end && *p == 0xfa) p += 2;
  ASSERT_LT(p, end);
  EXPECT_EQ(*p, 0xff);
}

TEST_F(MessageWindows, APositionCodeJustBeforeTheItemNameEscapeLeavesTheNameSplicedIn) {
  // The splice steps over whole codes: the ruby (sub-code 2, its glyph count and shift) takes
  // four bytes even when its shift reads as a colour code, the restore (sub-code 1) two.
  const Bytes codes[] = {{0xf6, 2, 1, 0xf8}, {0xf6, 1}};
  for (const Bytes& code : codes) {
    SCOPED_TRACE(int(code[1]));
    Bytes m = code;
    m.insert(m.end(), {0xf3, 32, 0, 0, 0xfa, 0x21});
    secondary({{{0xfa, 0x01}, {0xfa, 0x30}}, {}, {m}});
    ASSERT_EQ(moji_msg_open_bank2(0, 0, 1, 0), 1);
    Bytes want = code;
    want.insert(want.end(), {0xf8, 3, 0xfa, 0x30, 0xf8, 0, 0xfa, 0x21, 0xff});
    const uint8_t* s = g_TextSystem.splice + 6;
    EXPECT_EQ(Bytes(s, s + want.size()), want);
    moji_msg_close(1);
  }
}

TEST_F(MessageWindows, ARubyCutByTheBanksEndIsLeftOutOfTheSplice) {
  // The bank ends two bytes into the ruby code, before its glyph count and shift.
  const Bytes b = message_bank({{{0xfa, 0x01}, {0xfa, 0x30}}, {}, {{0xfa, 0x21, 0xf6, 2, 1, 0}}});
  const Bytes tail = {0xfa, 0x21, 0xf6, 2};
  const auto at = std::search(b.begin(), b.end(), tail.begin(), tail.end());
  ASSERT_NE(at, b.end());
  moji_set_secondary_bank(chunk(b, 0x8000), uint32_t(at - b.begin()) + 4);
  ASSERT_EQ(moji_msg_open_bank2(0, 0, 1, 0), 1);
  const uint8_t* s = g_TextSystem.splice + 6;
  EXPECT_EQ(Bytes(s, s + 3), (Bytes{0xfa, 0x21, 0xff}));
}

// Remembering or restoring the cursor (0xF6 0, 0xF6 1) goes on to the next glyph in the same
// frame only while everything types at once; at an interval it ends the frame's typing, so each
// code costs a frame.
TEST_F(MessageWindows, APositionCodeGoesOnInTheSameFrameOnlyWhenTypingAtOnce) {
  struct Case {
    const char* name;
    Bytes start;
    bool codes;
    std::vector<int> typed_at;
  };
  const Case cases[] = {
      {"at once", {0xf7}, true, {1, 1, 1}},
      {"interval 1, glyphs alone", {0xf3, 33, 0, 1}, false, {2, 4, 6}},
      {"interval 1", {0xf3, 33, 0, 1}, true, {2, 5, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes m = c.start;
    for (const Bytes unit : {Bytes{0xfa, 0x21, 0xf6, 0x00}, Bytes{0xfa, 0x22, 0xf6, 0x01}})
      m.insert(m.end(), unit.begin(), c.codes ? unit.end() : unit.begin() + 2);
    m.insert(m.end(), {0xfa, 0x23, 0xf5});
    open(m);
    std::vector<int> typed_at;
    for (int f = 1; f <= 10 && typed_at.size() < 3; ++f) {
      const int before = glyphs();
      frame();
      for (int g = before; g < glyphs(); ++g) typed_at.push_back(f);
    }
    EXPECT_EQ(typed_at, c.typed_at);
  }
}

}  // namespace
}  // namespace text_test
