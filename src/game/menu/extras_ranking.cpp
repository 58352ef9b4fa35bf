// The challenge's five-entry ranking: the run's result put in, and the rows drawn from the
// bottom up.
#include "game/menu/challenge.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/hud_number.h"
#include "game/menu/title_task.h"

namespace {

constexpr int32_t kEntries = 5;
constexpr uint32_t kSoundRow = 0x907080f;
constexpr uint32_t kFirstRowTimer = 15, kRowFrames = 35;
constexpr uint32_t kHighlight = 0x80004080, kPlain = 0x80808080;
constexpr int32_t kDepth = 0xfffc, kDigitW = 24, kDigitH = 32;
constexpr int32_t kLastRowY = 320, kRowPitch = 48;
constexpr int32_t kRankX = 94, kScoreX = 316, kComboX = 450;

// The settings' results words: unlock word 0, then the five scores and their best combos.
uint32_t& score(int32_t i) { return g_Settings.results[1 + i]; }
uint32_t& combo(int32_t i) { return g_Settings.results[1 + kEntries + i]; }

void draw_rows(const TitleRecord* t) {
  for (int32_t r = kEntries - 1; r >= int32_t(t->ranking_hidden) && r >= 0; --r) {
    const int32_t y = kLastRowY - kRowPitch * (kEntries - 1 - r);
    const uint32_t c = r == t->ranking_highlight ? kHighlight : kPlain;
    hud_draw_number(kRankX, y, 2, r + 1, kDepth, kDigitW, kDigitH, c);
    hud_draw_number(kScoreX, y, 6, int32_t(score(r)), kDepth, kDigitW, kDigitH, c);
    hud_draw_number(kComboX, y, 2, int32_t(combo(r)), kDepth, kDigitW, kDigitH, c);
  }
}

}  // namespace

int32_t extras_ranking_insert(TitleRecord* t) {
  // Scores compare unsigned, best combos signed.
  const uint32_t s = g_Challenge.total;
  const int32_t v = int32_t(g_Challenge.best_combo);
  int32_t rank = kEntries;
  for (int32_t i = 0; i < kEntries && rank == kEntries; ++i)
    if (score(i) == s && int32_t(combo(i)) == v) rank = i;
  if (rank == kEntries) {
    // Entries that rank below the new one move down a place; the last is overwritten, never
    // moved past the table.
    for (int32_t i = kEntries - 1; i >= 0; --i) {
      const bool below = score(i) < s || (score(i) == s && int32_t(combo(i)) <= v);
      if (!below) break;
      if (i < kEntries - 1) {
        score(i + 1) = score(i);
        combo(i + 1) = combo(i);
      }
      rank = i;
    }
    if (rank < kEntries) {
      score(rank) = s;
      combo(rank) = uint32_t(v);
    }
  }
  if (rank < kEntries) {
    g_TitleSaveNeeded = 1;
    t->new_record = 1;
  }
  return rank;
}

int32_t extras_ranking_draw(TitleRecord* t) {
  int32_t done = 0;
  switch (t->screen_step) {
    case 0:
      t->timer = kFirstRowTimer;
      t->timer_limit = kRowFrames;
      t->ranking_hidden = kEntries;
      t->ranking_highlight = kEntries;
      if (t->screen_mode != 0) t->ranking_highlight = uint8_t(extras_ranking_insert(t));
      t->screen_step = 1;
      break;
    case 1:
      if (++t->timer > t->timer_limit) {
        if (t->ranking_hidden > 0) --t->ranking_hidden;
        extras::sound(kSoundRow);
        t->timer = 0;
      }
      if (t->ranking_hidden == 0) t->screen_step = 2;
      break;
    default:
      done = 1;
      break;
  }
  draw_rows(t);
  return done;
}
