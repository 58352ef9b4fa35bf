// The challenge record: a run's reset and the combo count.
#include "game/menu/challenge.h"

#include "game/menu/game_settings.h"
#include "menu_frame_fixture.h"

namespace {

using Challenge = test::MenuFrame;

TEST_F(Challenge, ResetStartsARunAndKeepsTheChallengesCounters) {
  // Non-zero numbers throughout let a counter the reset clears be told from one it keeps: score
  // must still read 900 afterwards, while total must drop to 0.
  g_Challenge = ChallengeRecord{9, 7, 1, 50, 12, 4, 3, 2, 900, 4000, 2, {}};
  // The reset is expected to carry this 2 into the record's mode_option.
  g_Settings.special_mode = 2;
  challenge_reset(0);
  const ChallengeRecord& r = g_Challenge;
  EXPECT_EQ(r.challenge_number, 0);
  EXPECT_EQ(r.mode_option, 2);
  EXPECT_EQ(r.start_value, 30);
  EXPECT_EQ(r.best_combo, 0u);
  EXPECT_EQ(r.total, 0u);
  EXPECT_EQ(r.result_kind, 0u);
  // The challenge scripts clear these at each challenge's start, not the reset.
  EXPECT_EQ(r.highest_combo, 12u);
  EXPECT_EQ(r.combo, 4u);
  EXPECT_EQ(r.level, 3u);
  EXPECT_EQ(r.misses, 2u);
  EXPECT_EQ(r.score, 900u);
}

// The highest combo moves only when the new combo passes it: 4 to 5 leaves 9 alone, 9 to 10 raises
// it to 10. A miss is counted even when flag 0x80 preserves the combo; the ~0x80 case shows that
// no other flag bit preserves it.
TEST_F(Challenge, HitsCountUpAndAMissEndsTheComboUnlessInSpecialMode) {
  struct Case {
    uint32_t combo, highest;
    int32_t hit;
    uint32_t player_flags;
    uint32_t combo_after, highest_after, misses_after;
  } cases[] = {
      {4, 9, 1, 0, 5, 9, 0},      {9, 9, 1, 0, 10, 10, 0},
      {9, 9, 7, 0, 10, 10, 0},  // any non-zero value is a hit
      {6, 9, 0, 0, 0, 9, 1},      {6, 9, 0, 0x80, 6, 9, 1},
      {6, 9, 0, ~0x80u, 0, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.combo << " hit " << c.hit << " flags " << c.player_flags);
    // Misses start from zero for each case, so misses_after is what this one call added.
    ChallengeRecord r{};
    r.combo = c.combo;
    r.highest_combo = c.highest;
    challenge_combo_count(r, c.hit, c.player_flags);
    EXPECT_EQ(r.combo, c.combo_after);
    EXPECT_EQ(r.highest_combo, c.highest_after);
    EXPECT_EQ(r.misses, c.misses_after);
  }
}

}  // namespace
