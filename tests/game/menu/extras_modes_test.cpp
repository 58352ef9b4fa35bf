// The extra-mode screens on the started program, with sounds, music and fades recorded: the
// challenge ranking's insert and its rows appearing, the pictures a screen shows from the
// extras file, the mode-4 read-ahead swap and the mode-5 result.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstring>
#include <vector>

#include "class/c_pad.h"
#include "class/c_vram.h"
#include "extras_recorder.h"
#include "game/loader/loader.h"
#include "game/menu/challenge.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/title_task.h"
#include "game/menu/warp_record.h"
#include "game/stage/background.h"
#include "menu_frame_fixture.h"

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2;
// Word 0 lies outside the ranking, words 1 to 5 are the scores from the highest down and words 6
// to 10 their best combos. The two halves pair by place: score 10000 in word 2 goes with combo 15
// in word 7.
constexpr uint32_t kBootResults[kResultsWords] = {0,  20000, 10000, 5000, 2000, 1000,
                                                  30, 15,    10,    5,    1};

test::ExtrasCalls& calls() { return test::extras_calls(); }

// Keeps copies of the program's globals that these tests overwrite and puts them back in TearDown,
// so no test sees another's ranking, chunk table or save request. The screens run on the fixture's
// own title record instead of the program's.
class ExtraModes : public test::MenuFrame {
 protected:
  void SetUp() override {
    MenuFrame::SetUp();
    links_.emplace();
    settings_ = g_Settings;
    challenge_ = g_Challenge;
    modes_ = g_ExtraModeBytes;
    chunks_ = g_TitleChunks;
    save_needed_ = g_TitleSaveNeeded;
    g_TitleSaveNeeded = 0;
    std::memcpy(g_Settings.results, kBootResults, sizeof kBootResults);
    t_ = TitleRecord{};
    g_TitleChunks.count = 0;
    // The table points into t_, a member of the fixture, so TearDown has to put the saved table
    // back before the fixture is destroyed.
    g_TitleChunks.address = t_.chunk_addr;
  }
  void TearDown() override {
    g_Settings = settings_;
    g_Challenge = challenge_;
    g_ExtraModeBytes = modes_;
    g_TitleChunks = chunks_;
    g_TitleSaveNeeded = save_needed_;
    g_Pad.views[0] = PadInput{};
    bg_clear();
    bg_disable();
    links_.reset();
    MenuFrame::TearDown();
  }
  // One frame of a screen with these pad words.
  template <typename Screen>
  int32_t frame(Screen screen, uint32_t pressed = 0) {
    // The pad word is there only while the screen runs, so a press lasts one frame. The fade
    // counts down after the screen: one of 10 frames started in this call reads 9 at the next.
    begin_frame();
    g_Pad.views[0].game_pressed = pressed;
    const int32_t r = screen(&t_);
    g_Pad.views[0] = PadInput{};
    test::RecordedLinks::frame_passes();
    return r;
  }
  int32_t count(uint32_t sound) const {
    return int32_t(std::count(calls().sounds.begin(), calls().sounds.end(), sound));
  }
  // Word 0 is skipped, which leaves the ten ranking words in the order the expected lists use.
  static std::vector<uint32_t> table() {
    return std::vector<uint32_t>(g_Settings.results + 1, g_Settings.results + kResultsWords);
  }

  std::optional<test::RecordedLinks> links_;  // installed once the program has started
  GameSettings settings_;
  ChallengeRecord challenge_;
  ExtraModeBytes modes_;
  TitleChunkTables chunks_;
  uint8_t save_needed_ = 0;
  TitleRecord t_;
};

// A higher score wins and, between equal scores, the higher combo: 10000/20 goes in above
// 10000/15, while 10000/10 goes in below it. A result equal to a row in both values reports that
// row's rank and leaves the table unchanged, but still sets both flags.
TEST_F(ExtraModes, TheRankingTakesTheResultInItsPlaceAndDropsOnlyTheLast) {
  struct Case {
    uint32_t score, combo;
    int32_t rank;
    std::vector<uint32_t> after;  // five scores, then their five best combos
  } cases[] = {
      {10000, 15, 1, {20000, 10000, 5000, 2000, 1000, 30, 15, 10, 5, 1}},
      {10000, 20, 1, {20000, 10000, 10000, 5000, 2000, 30, 20, 15, 10, 5}},
      {10000, 10, 2, {20000, 10000, 10000, 5000, 2000, 30, 15, 10, 10, 5}},
      {30000, 40, 0, {30000, 20000, 10000, 5000, 2000, 40, 30, 15, 10, 5}},
      {1500, 3, 4, {20000, 10000, 5000, 2000, 1500, 30, 15, 10, 5, 3}},
      {999, 99, 5, {20000, 10000, 5000, 2000, 1000, 30, 15, 10, 5, 1}},
      // Scores compare unsigned.
      {0x90000000u, 1, 0, {0x90000000u, 20000, 10000, 5000, 2000, 1, 30, 15, 10, 5}},
  };
  for (const Case& c : cases) {
    std::memcpy(g_Settings.results, kBootResults, sizeof kBootResults);
    // Read before the insert and compared after it, to show that moving the rows down writes
    // nothing into this field.
    const uint32_t after_table = g_Settings.frame_buffer_descriptors[0];
    g_TitleSaveNeeded = 0;
    t_.new_record = 0;
    g_Challenge.total = c.score;
    g_Challenge.best_combo = c.combo;
    EXPECT_EQ(extras_ranking_insert(&t_), c.rank) << c.score << "/" << c.combo;
    EXPECT_EQ(table(), c.after) << c.score << "/" << c.combo;
    EXPECT_EQ(g_Settings.frame_buffer_descriptors[0], after_table);
    // Rank 5 means the result found no place, so neither a save nor a new record is flagged.
    EXPECT_EQ(g_TitleSaveNeeded, c.rank < 5 ? 1 : 0);
    EXPECT_EQ(t_.new_record, c.rank < 5 ? 1 : 0);
  }
}

// Row k, counted from 0 at the bottom, appears on frame 22 + 36k, which gives 22, 58, 94, 130 and
// 166. The screen reports done one frame after the last row.
TEST_F(ExtraModes, TheRankingRowsAppearFromTheBottomOneEvery36FramesAfterTheFirst21) {
  // Numbers are drawn only when this texture is registered, so without it the sprite counts below
  // would stay at 0.
  register_digit_texture();
  t_.screen_step = 0;
  t_.screen_mode = 1;
  g_Challenge.total = 10000;
  g_Challenge.best_combo = 20;  // rank 1, highlighted
  std::vector<int> sound_frames;
  std::vector<size_t> sprites_after;
  int done_at = 0;
  for (int f = 1; f <= 200 && done_at == 0; ++f) {
    const int before = count(0x907080f);
    if (frame(extras_ranking_draw)) done_at = f;
    // The sound marks the frame on which a new row is first drawn, so the sprite count is taken on
    // that same frame.
    if (count(0x907080f) != before) {
      sound_frames.push_back(f);
      sprites_after.push_back(sprites().size());
    }
    if (f == 21) {
      EXPECT_TRUE(sprites().empty());
    }
  }
  EXPECT_EQ(sound_frames, (std::vector<int>{22, 58, 94, 130, 166}));
  EXPECT_EQ(done_at, 167);
  // Each row: its rank, score and best combo without leading zeros; the bottom row holds
  // 2000/5 after the insert: "5", "2000", "5".
  ASSERT_EQ(sprites_after.size(), 5u);
  EXPECT_EQ(sprites_after[0], 6u);
  EXPECT_GT(sprites_after[4], sprites_after[3]);
  std::vector<int32_t> ys;
  int highlighted = 0;
  for (const auto& sp : sprites()) {
    if (std::find(ys.begin(), ys.end(), sp.y) == ys.end()) ys.push_back(sp.y);
    if (sp.colour == 0x80004080u) {
      ++highlighted;
      // Rows are 48 apart and the bottom one, rank 4, stands at 320, so rank 1 is three rows
      // higher at 176.
      EXPECT_EQ(sp.y, 320 - 3 * 48);  // rank 1 is the second row from the top
    }
  }
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<int32_t>{128, 176, 224, 272, 320}));
  EXPECT_GT(highlighted, 0);
}

// The ranking's picture is chunk 5, so the load must have brought at least six chunks: a count of
// 5 covers chunks 0 to 4 only.
TEST_F(ExtraModes, APictureIsShownOnlyFromAChunkThisLoadBrought) {
  struct Case {
    uint8_t count;
    bool shown;
  } cases[] = {{6, true}, {5, false}, {0, false}};
  for (const Case& c : cases) {
    bg_clear();
    t_ = TitleRecord{};
    g_TitleChunks.address = t_.chunk_addr;
    for (int k = 0; k < 8; ++k) {
      // All eight slots get an address and a size whatever the count, so the count alone decides
      // the result. Chunk 5 is at 0x100000 + 5 * 0x1000 = 0x105000, the address expected below.
      t_.chunk_addr[k] = 0x100000 + 0x1000 * uint32_t(k);  // an earlier file's leftovers too
      g_TitleChunks.size[k] = 0x800;
    }
    g_TitleChunks.count = c.count;
    // A fade left over from the case before could hold the screen back, so each case starts with
    // none running.
    test::title_calls().fade_left = 0;
    extras_kind3_prepare(&t_, 0);
    t_.screen_mode = 1;  // after a run: the ranking's picture, chunk 5
    frame(extras_kind3_screen);
    EXPECT_EQ(g_BgState.count, c.shown ? 1u : 0u);
    EXPECT_EQ(g_BgState.data[0], c.shown ? 0x105000u : 0u);
    EXPECT_EQ(t_.screen_state, 6);  // on to the ranking, with or without its picture
  }
}

TEST_F(ExtraModes, BackingOutOfModeFourPutsTheTitlesFilesBackInTheirOrder) {
  const FileLoader saved = g_Loader;
  g_Loader.prefetch_count = 0;
  for (int32_t f : {995, 997, 998, 876, title_extras_file()}) loader_prefetch_add(f);
  auto ids = [] {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < g_Loader.prefetch_count; ++i)
      out.push_back(g_Loader.prefetch[i].file_id);
    return out;
  };
  extras_kind4_prepare(&t_, 0);
  frame(extras_kind4_screen);
  // One frame is enough for the swap: 995 stays at the head and the four files after it give way
  // to mode 4's five.
  EXPECT_EQ(ids(), (std::vector<int32_t>{995, 1005, 1229, 4, 623, 625}));
  // These frames without input let the screen get past its opening before cancel is pressed.
  for (int i = 0; i < 20; ++i) frame(extras_kind4_screen);
  frame(extras_kind4_screen, kCancel);
  // The order checked is the title's own and not the one queued above: the extras file now comes
  // before 876.
  EXPECT_EQ(ids(), (std::vector<int32_t>{995, 997, 998, title_extras_file(), 876}));
  int32_t r = 0;
  // The files are back already, but the screen still needs some frames to close before it returns
  // 1; the limit of 30 keeps a stuck screen from hanging the test.
  for (int i = 0; i < 30 && r == 0; ++i) r = frame(extras_kind4_screen);
  EXPECT_EQ(r, 1);
  g_Loader.prefetch_count = saved.prefetch_count;
  std::memcpy(g_Loader.prefetch, saved.prefetch, sizeof saved.prefetch);
}

// The value is drawn as three digits with leading zeros, so 29 appears as 0, 2, 9. The digits lie
// four to a row in the texture, at u = 1 + 50 * (d % 4) and v = 85 * (d / 4): 9 is at 51, 170.
TEST_F(ExtraModes, ModeFiveGradesTheResultValueAndDrawsItsDigits) {
  fixture::TexSetSpec spec;
  spec.textures = {{7, 7, 0, 0, 0}};
  const fixture::Bytes set = fixture::texture_set(spec);
  // The set is copied into console memory first, because registering and the sprites' texture
  // words work with console addresses.
  auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
  std::memcpy(at, set.data(), set.size());
  TextureRecord* digits = vram_register_set(at, 1, 0x10211, kVramLookUpOnly);
  ASSERT_NE(digits, nullptr);
  struct Case {
    uint8_t value;
    uint32_t sound;  // 0: none
    int32_t u[3], v[3];
  } cases[] = {
      {149, 0x1b06080f, {51, 1, 51}, {0, 85, 170}},
      {29, 0, {1, 101, 51}, {0, 0, 170}},
      {150, 0x1a06080f, {51, 51, 1}, {0, 85, 0}},
  };
  for (const Case& c : cases) {
    calls().sounds.clear();
    g_ExtraModeBytes = ExtraModeBytes{0, 3, c.value, 1};
    extras_kind5_prepare(&t_, 1);
    EXPECT_EQ(t_.screen_mode, 3);
    for (int i = 0; i < 30 && t_.screen_state != 8; ++i) frame(extras_kind5_screen);
    ASSERT_EQ(t_.screen_state, 8);
    // The grade sounds differ in their top byte only, so masking it off counts them all and shows
    // that no second grade was played.
    const int grades = int(std::count_if(calls().sounds.begin(), calls().sounds.end(),
                                         [](uint32_t s) { return (s & 0xffffff) == 0x06080f; }));
    EXPECT_EQ(grades, c.sound ? 1 : 0);
    if (c.sound) EXPECT_EQ(count(c.sound), 1);
    // State 8 was reached on the last frame of the loop; one more frame is run so that the sprites
    // read below are those of that state.
    frame(extras_kind5_screen);
    std::vector<MenuFrame::Sprite> drawn;
    for (const auto& s : sprites())
      if (s.texture == emu::to_addr(digits)) drawn.push_back(s);
    ASSERT_EQ(drawn.size(), 3u);
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    constexpr int32_t kX[3] = {293, 343, 394};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(drawn[i].x, kX[i]);
      EXPECT_EQ(drawn[i].y, 104);
      EXPECT_EQ(drawn[i].u, c.u[i]);
      EXPECT_EQ(drawn[i].v, c.v[i]);
    }
    frame(extras_kind5_screen, kConfirm);
    EXPECT_EQ(t_.screen_mode, 0);
  }
  // The record is taken out again so that later tests don't find these digits.
  vram_unregister_set(digits);
}

// Result 2 announces the unlock while its bit is still clear and goes straight to the save screen
// once it is set. Result 1 saves without an announcement, and result 0 leaves the screen as
// picked.
TEST_F(ExtraModes, ModeTwosUnlockIsAnnouncedOnlyTheFirstTime) {
  const WarpRecord saved = g_WarpRecord;
  struct Case {
    uint32_t unlock;
    uint8_t result;
    std::vector<int32_t> messages;
    uint8_t state;  // 5 the announcement, 7 the save screen, 0 the screen as picked
  } cases[] = {
      {0, 2, {47}, 5},
      {0x04000000, 2, {}, 7},
      {0, 1, {}, 7},
      {0, 0, {}, 0},
  };
  for (const Case& c : cases) {
    calls() = test::ExtrasCalls{};
    g_Settings.unlock = c.unlock;
    g_Settings.new_unlock = 0;
    // 0x80000000 >> 23 is 0x100: bits are numbered from the top of the word, so this is bit 23.
    g_Settings.results[0] = 0x80000000u >> 23;  // the final stage's cleared bit
    g_WarpRecord.progress_bits = &g_Settings.results[0];
    g_WarpRecord.result = c.result;
    extras_kind2_prepare(&t_, 1);
    EXPECT_EQ(calls().messages_bank2, c.messages);
    EXPECT_EQ(t_.screen_state, c.state);
    // & binds tighter than ||, so this reads: either the unlock bit is set, or nothing was
    // announced.
    EXPECT_TRUE(g_Settings.unlock & 0x04000000u || c.messages.empty());
    EXPECT_EQ(g_Settings.new_unlock, c.messages.empty() ? 0u : 0x04000000u);
  }
  g_WarpRecord = saved;
}

}  // namespace
