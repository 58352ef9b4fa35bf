/*
 * Drives the tally of a game's results and the pages that show it, through global state. The first
 * tests check the point and rank rules alone. The Results tests write counters into the character
 * records, call results_tally and read the record, the row tables and the unlock words, some then
 * stepping results_screen frame by frame. The ResultsDraw tests skip the tally: they switch rows
 * on by hand and read the sprites back from the primitive lists. The row tables are global, so
 * each test depends on them being set before it draws or checks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/menu/game_settings.h"
#include "game/menu/layout_packet.h"
#include "game/menu/results.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "menu_frame_fixture.h"
#include "svld_world.h"

namespace {

using test::svld_recorder;

// c1 to c4 are the totals that results_points takes as counters 1 to 4. Fields left out stay zero,
// so a test names just what it needs.
struct Counters {
  uint32_t play = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, damage = 0;
};

class Results : public test::SvldWorld {
 protected:
  // These globals outlive a test, so unlocks, counters and options go back to a known start.
  // Difficulty 1 is the neutral base: 0 holds back rank 0, and 2 changes which unlock is granted.
  void SetUp() override {
    SvldWorld::SetUp();
    g_Settings.unlock = g_Settings.new_unlock = 0;
    g_Results = ResultsRecord{};
    for (int32_t c = 0; c < 3; ++c) set(c, {});
    game_record().difficulty = 1;
    game_record().options[0] = game_record().options[1] = 0;
    game_record().play_mode = 0;
    g_SaveLoad.save_counter = 5;
    g_System.language_code = 1;
    // The tally saves the current character into its record first: character 3, which it does
    // not count, so the records the tests set stay as they are.
    game_player().kind = 3;
  }
  // ASSERT_NE returns from this helper alone: a null record is reported and not written to, but
  // the calling test runs on.
  static void set(int32_t character, const Counters& c) {
    CharacterRecord* r = pl_char_record(character);
    ASSERT_NE(r, nullptr);
    r->frames_played = c.play;
    r->points_earned = c.c1;
    r->defeated = c.c2;
    r->special_defeats = c.c3;
    r->pickup_tally = c.c4;
    r->damage_taken = c.damage;
  }
  // Character 0 alone, with each counter's points.
  static void best_but(uint32_t c4) { set(0, {0, 170000, 2300, 600, c4, 0}); }
};

// The pairs sit on both sides of a limit. Counter 0 scores more for a small total, so 1295999
// gives 10 and 1296000 gives 6; counters 1 to 4 score more for a large one, so 170000 gives 10 and
// 169999 gives 6. A higher point total gives a lower rank number: 41 is rank 0, 40 is rank 1.
TEST(ResultsPoints, ThresholdsAndRanks) {
  const struct {
    uint32_t counter, total, points;
  } points[] = {
      {0, 0, 10},         {0, 1295999, 10}, {0, 1296000, 6}, {0, 3671999, 2}, {0, 3672000, 1},
      {0, 0xFFFFFFFF, 0}, {1, 170000, 10},  {1, 169999, 6},  {1, 0, 1},       {2, 2300, 10},
      {2, 2299, 6},       {2, 2000, 6},     {2, 1999, 4},    {2, 999, 1},     {3, 600, 10},
      {3, 50, 2},         {4, 100, 10},     {4, 19, 1},
  };
  for (const auto& p : points)
    EXPECT_EQ(results_points(p.counter, p.total), p.points) << p.counter << " " << p.total;
  const struct {
    uint32_t total, rank;
  } ranks[] = {{50, 0}, {41, 0}, {40, 1}, {34, 1}, {33, 2},
               {26, 2}, {25, 3}, {18, 3}, {17, 4}, {5, 4}};
  for (const auto& r : ranks) EXPECT_EQ(results_rank(r.total), r.rank) << r.total;
}

TEST_F(Results, DifficultyZeroNeverGivesRankZero) {
  // Four counters give 10 points and counter 4 at zero gives 1, so 41 is the lowest total that
  // still reaches rank 0.
  best_but(0);  // 41 points
  results_tally(&g_Results);
  EXPECT_EQ(g_Results.point_total, 41u);
  EXPECT_EQ(g_Results.rank, 0u);
  game_record().difficulty = 0;
  results_tally(&g_Results);
  EXPECT_EQ(g_Results.rank, 1u);
  // Rank r lights row 1 + r. The second tally must also put out row 1, which the first one lit.
  EXPECT_EQ(g_ResultsRowsB[2].active, 1);
  EXPECT_EQ(g_ResultsRowsB[1].active, 0);
}

TEST_F(Results, APerfectTotalShowsRowZeroAndUsesTheOtherFiles) {
  best_but(100);
  results_tally(&g_Results);
  ASSERT_EQ(g_Results.point_total, 50u);
  EXPECT_EQ(g_ResultsRowsA[0].active, 1);
  EXPECT_EQ(g_ResultsRowsB[0].active, 1);
  // A total of 50 is rank 0 as well, but row 0 takes the place of that rank's row.
  EXPECT_EQ(g_ResultsRowsA[1].active, 0);
  pads(0x1, 0);  // confirm held: each page goes on as soon as it may
  // The frame limit turns a screen that never reaches state 6 into a failed assertion instead of
  // an endless loop.
  for (int32_t k = 0; k < 1000 && g_Results.state < 6; ++k) {
    begin_frame();
    results_screen(&g_Results);
  }
  ASSERT_GE(g_Results.state, 6u);
  EXPECT_EQ(svld_recorder().files, (std::vector<int32_t>{54, 55}));
}

// The screen starts on texture areas 1-5 and 7 emptied of the game's sets.
TEST_F(Results, TheScreenEmptiesTheGamesTextureAreas) {
  fixture::TexSetSpec spec;
  spec.textures = {{4, 4, 0, 0, 0}};
  const fixture::Bytes set = fixture::texture_set(spec);
  constexpr uint32_t kSet = 0x7e;
  const uint32_t areas[] = {1, 2, 3, 4, 5, 7};
  for (uint32_t area : areas) {
    auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
    std::memcpy(at, set.data(), set.size());
    // Without this check the lookups at the end could find nothing simply because the set was
    // never registered.
    ASSERT_NE(vram_register_set(at, area, kSet, kVramLookUpOnly), nullptr) << area;
  }
  results_tally(&g_Results);
  results_screen(&g_Results);
  for (uint32_t area : areas) EXPECT_EQ(vram_find_texture(area, kSet), nullptr) << area;
}

TEST_F(Results, NewUnlocksAreGrantedOnceAndAnnouncedInBitOrder) {
  best_but(0);  // rank 0
  game_record().options[0] = 3;
  game_record().options[1] = 1;  // costume case 3
  results_tally(&g_Results);
  // Four unlock bits come with three announcement bits, so the two words do not match bit for bit.
  EXPECT_EQ(g_Settings.unlock, 0x40000000u | 0x80000000u | 0x00100000u | 0x01000000u);
  EXPECT_EQ(g_Results.new_unlocks, 0x7u);
  // From the announcements on: each one waits for its countdown and a button.
  g_Results.state = 9;
  pads(0x1, 0);
  std::vector<uint32_t> announced;
  uint32_t previous = 0;
  ASSERT_GT(run([] { return results_screen(&g_Results); },
                [&](int32_t done) {
                  // State 11 lasts over several frames, so a bit is noted only on entry to it. The
                  // announcement field holds the bit number plus one.
                  if (g_Results.state == 11 && previous != 11)
                    announced.push_back(g_Results.announcement - 1u);
                  previous = g_Results.state;
                  return done != 0;
                }),
            0);
  EXPECT_EQ(announced, (std::vector<uint32_t>{0, 1, 2}));

  // A second tally grants nothing; the announcements end at once.
  results_tally(&g_Results);
  // The unlock word already holds these bits, so the same result brings nothing new.
  EXPECT_EQ(g_Results.new_unlocks, 0u);
  g_Results.state = 9;
  begin_frame();
  results_screen(&g_Results);
  EXPECT_EQ(g_Results.state, 12u);
  EXPECT_EQ(g_Results.announcement, 6);
}

TEST_F(Results, TheHardDifficultyGrantsItsOwnUnlockWithTheSecondAnnouncement) {
  best_but(0);  // rank 0
  game_record().difficulty = 2;
  game_record().options[0] = 3;
  game_record().options[1] = 1;  // costume case 3
  results_tally(&g_Results);
  // Against difficulty 1, 0x00400000 replaces both 0x80000000 and 0x00100000, while the
  // announcement bits stay the same.
  EXPECT_EQ(g_Settings.unlock, 0x40000000u | 0x00400000u | 0x01000000u);
  EXPECT_EQ(g_Results.new_unlocks, 0x7u);
}

TEST_F(Results, EqualCountersInCostumeCaseZeroGrantBothCostumes) {
  set(0, {0, 5000, 0, 0, 0, 0});
  set(1, {0, 5000, 0, 0, 0, 0});
  results_tally(&g_Results);
  // The mask keeps the two costume bits and ignores whatever else the tally grants. A tie at 5000
  // sets both; 5001 for character 1 sets 0x02000000 alone, once the unlock word is cleared so that
  // it counts as new again.
  EXPECT_EQ(g_Settings.unlock & 0x0A000000u, 0x0A000000u);
  EXPECT_EQ(g_Results.new_unlocks & 0x300u, 0x300u);
  // One side ahead: only its costume.
  g_Settings.unlock = 0;
  set(1, {0, 5001, 0, 0, 0, 0});
  results_tally(&g_Results);
  EXPECT_EQ(g_Settings.unlock & 0x0A000000u, 0x02000000u);
  EXPECT_EQ(g_Results.new_unlocks & 0x300u, 0x200u);
}

TEST_F(Results, RatioBadgeNeedsFourTenths) {
  // The ratio is counter 3 over counter 2: 400 of 1000 is exactly 0.4 and shows, 399 does not.
  const struct { uint32_t c3, shown; } cases[] = {{400, 1}, {399, 0}};
  for (const auto& c : cases) {
    set(0, {0, 0, 1000, c.c3, 0, 0});
    results_tally(&g_Results);
    EXPECT_EQ(g_ResultsRowsB[12].active, c.shown) << c.c3;
  }
  set(0, {});
  results_tally(&g_Results);
  EXPECT_EQ(g_ResultsRowsB[12].active, 0);  // no counter-2 total: no ratio
}

TEST_F(Results, BonusRowNeverShowsInLanguagesTwoToSeven) {
  g_SaveLoad.unlock[kProfileTitleA] = 1;  // bonus picture 9
  for (uint8_t language = 1; language <= 10; ++language) {
    g_System.language_code = language;
    results_tally(&g_Results);
    // Languages 1 and 8 to 10 show the row. The tables carry over between passes, so language 2
    // also proves that the tally switches off a row lit for language 1.
    const uint8_t shown = language >= 2 && language <= 7 ? 0 : 1;
    EXPECT_EQ(g_ResultsRowsA[9].active, shown) << int(language);
    EXPECT_EQ(g_ResultsRowsB[9].active, shown) << int(language);
  }
}

class ResultsDraw : public test::MenuFrame {};

// The tally page draws the rank it shows at (176, 120), each rank from its own tile of the sheet.
TEST_F(ResultsDraw, EachRankPictureSitsInTheSamePlace) {
  struct Tile {
    int32_t u, v;
  } tiles[] = {{0, 128}, {160, 128}, {320, 128}, {0, 224}, {160, 224}};
  ResultsRecord r;
  r.current_line = kResultsCounters;  // the lines are all shown: no fading in
  for (int32_t rank = 0; rank < 5; ++rank) {
    for (LayoutRow20& row : g_ResultsRowsA) row.active = 0;
    g_ResultsRowsA[1 + rank].active = 1;
    begin_frame();
    results_tally_draw(&r);
    const std::vector<const uint8_t*> pictures = overlay_bucket(6);
    ASSERT_EQ(pictures.size(), 1u) << rank;
    // Positions and texture coordinates pack the horizontal value in the low half and the vertical
    // in the high half. For x, (176 + 1792) * 16 = 31488; y counts in eighths, so (120 + 3872) * 8
    // = 31936. Texture coordinates and sizes count in sixteenths.
    const uint32_t xy = w32(pictures[0], 32), uv = w32(pictures[0], 24);
    EXPECT_EQ(int32_t(xy & 0xffff) / 16 - 1792, 176) << rank;
    EXPECT_EQ(int32_t(xy >> 16) / 8 - 3872, 120) << rank;
    EXPECT_EQ(int32_t(uv & 0xffff) / 16, tiles[rank].u) << rank;
    EXPECT_EQ(int32_t(uv >> 16) / 16, tiles[rank].v) << rank;
    EXPECT_EQ(w32(pictures[0], 40), (160u + 96u * 65536) * 16) << rank;
  }
  // The rows are global, so they are cleared for whatever test runs next.
  for (LayoutRow20& row : g_ResultsRowsA) row.active = 0;
}

// The rank page shows the bonus picture the tally page showed: same tile, same place.
TEST_F(ResultsDraw, TheRankPageShowsTheTallyPagesBonusPicture) {
  // The raw packet words are compared as they are, so equal words mean the same place, tile and
  // size.
  struct Picture {
    uint32_t xy, uv, size;
    bool operator==(const Picture&) const = default;
  };
  // The tally page's sprites go to the 2D list, the rank page's (depth 0) to the main one.
  const auto pictures = [](uint32_t list, uint32_t n) {
    const PrimList& l = g_PrimLists[list];
    std::vector<Picture> out;
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
    // Buckets are chained through a table of four-byte heads: reaching the head of bucket n + 1
    // means bucket n is done. A zero link also ends the walk.
    while (link && link != l.current + 4 * (n + 1)) {
      const auto* p = emu::to_ptr<uint8_t>(link & 0x7fffffff);
      // Packets of other kinds are stepped over but their links are still followed.
      if (prim_kind(w32(p, 4)) == 8) out.push_back({w32(p, 32), w32(p, 24), w32(p, 40)});
      link = w32(p, 0) & 0x7fffffff;
    }
    return out;
  };
  for (uint32_t k = 6; k <= 10; ++k) {
    for (LayoutRow20& row : g_ResultsRowsA) row.active = 0;
    for (LayoutRow20& row : g_ResultsRowsB) row.active = 0;
    g_ResultsRowsA[k].active = g_ResultsRowsB[k].active = 1;
    ResultsRecord tally;
    tally.current_line = kResultsCounters;
    begin_frame();
    results_tally_draw(&tally);
    const std::vector<Picture> shown = pictures(kPrimListOverlay, 6);
    // Exactly one picture is required here, since two empty lists would also compare equal.
    ASSERT_EQ(shown.size(), 1u) << k;
    ResultsRecord rank;
    rank.state = 6;  // the rank page, counting down
    rank.countdown = 30;
    begin_frame();
    // The main list is emptied so that its bucket holds only what the rank page adds.
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    results_screen(&rank);
    EXPECT_EQ(pictures(kPrimListMain, layout::kSortedBucket), shown) << k;
  }
  for (LayoutRow20& row : g_ResultsRowsA) row.active = 0;
  for (LayoutRow20& row : g_ResultsRowsB) row.active = 0;
}

}  // namespace
