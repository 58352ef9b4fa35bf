// The target course's pictures and results: the intro, the HUD (time, chain, combo, score and
// stock), the graded result lines with the bonus paid out in items, and the verdict.
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/area/ascr_stageE.h"
#include "game/flow/fade.h"
#include "game/flow/item_inventory.h"
#include "game/menu/challenge.h"
#include "game/menu/hud.h"
#include "game/menu/hud_number.h"
#include "game/menu/text_system.h"
#include "game/object/object_manager.h"
#include "game/player/player_flow.h"
#include "game/player/player_object.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kHudDepth = 0xfff6, kLineDepth = 0xfffa;
// Colours hold alpha in the top byte and red in the lowest; 0x80 is the full alpha used here.
constexpr uint32_t kWhite = 0x80808080, kRed = 0x80202080, kDim = 0x80202020;
constexpr uint32_t kPaused = 0x4000000;  // state word B
constexpr uint32_t kFreezeAll = 0x2ff00000, kKillRelease = 0x08000000;
constexpr uint32_t kSoundLine = 0x1606080f, kSoundBonus = 0x1506080f;
constexpr uint32_t kSoundFailed = 0x1c06080f, kSoundPassed = 0x1706080f;
constexpr uint32_t kSoundLeave = 0x0200030f, kSoundPower = 1295;
constexpr int32_t kItemAlternate = 263, kItemPlain = 251, kItemCap = 99;
// Indexed by rank: rank 0 pays 60 items, rank 4 (failed) pays none.
constexpr int32_t kBonus[5] = {60, 50, 40, 30, 0};
// No case in ascr_e02_results_step handles 19, so once there the steps stop and it keeps returning
// 0.
constexpr uint8_t kRested = 19;

uint32_t with_alpha(uint32_t colour, int32_t alpha) {
  return (colour & 0xffffff) | uint32_t(alpha & 0xff) << 24;
}

void sprite(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, uint32_t colour,
            uint32_t depth) {
  const TextureRecord* t = target_course().hud.get();
  if (t) draw2d_sprite(x, y, depth, w, h, colour, t, 0, 0, u, v, 0);
}

GameObject* player() { return obj_player(); }
// A null player counts as not endless, so callers need no check of their own.
bool endless(GameObject* p) { return p && (pl_block_of(p)->player_flags & kPlSpecialMode); }

// The course number with its label (the label's place and the number's are ours).
void course_title(int32_t y, int32_t alpha, uint32_t depth) {
  // While the course step is 2, the number comes from shown_course, saved when the results began.
  // ascr_e02_results_step raises challenge_number before its fade-out has finished, and the title
  // must not change to the next course while it is still on screen.
  sprite(176, y, 160, 32, 0, 0, with_alpha(kWhite, alpha), depth);
  hud_draw_number(
      384, y, 1,
      target_course().step == 2 ? course_results().shown_course : g_Challenge.challenge_number + 1,
      int32_t(depth), 24, 32, with_alpha(kWhite, alpha));
}

// The title stays at full alpha while r.intro runs, then fades together with the black fill: a
// screen_fade of 40 gives alpha 80. Once both are 0 nothing is drawn.
void intro_draw(const TargetCourseRecord& r) {
  int32_t alpha;
  if (r.intro > 0)
    alpha = 128;
  else if (r.screen_fade > 0)
    alpha = 2 * r.screen_fade;
  else
    return;
  course_title(146, alpha, kHudDepth);
  sprite(192, 202, 128, 60, 0, 440, with_alpha(kWhite, alpha), kHudDepth);
  draw2d_fill_screen(0, 0, 0, r.screen_fade, kHudDepth);
}

int32_t language_shift() {
  switch (g_TextSystem.language_code) {
    case 4:
      return 57;
    case 6:
      return 13;
    case 7:
      return 23;
    default:
      return 0;
  }
}

// A new chain value above 1 starts the banner, and longer chains stay longer: a chain of 3 sets 3
// * 20 + 50 = 110 frames. A chain that drops to 1 or 0 leaves the running banner with its old
// number. Since last_chain follows drops too, reaching 3 again after a drop restarts it.
void chain_banner(TargetCourseRecord& r) {
  const int32_t chain = int32_t(g_Challenge.level);
  if (chain > 1 && chain != r.last_chain) {
    r.chain_shown = chain;
    r.chain_timer = chain * 20 + 50;
  }
  r.last_chain = chain;
  if (r.chain_timer <= 0) return;
  // While paused the timer holds, but the banner is still drawn.
  if (!(state_word_b() & kPaused)) --r.chain_timer;
  // The last 32 frames fade out: 16 frames left gives alpha 64. The colour channels are scaled by
  // the same value, so the tint keeps its proportions.
  const int32_t a = r.chain_timer < 32 ? r.chain_timer * 4 : 128;
  const uint32_t colour =
      uint32_t(a * 112 / 128) | uint32_t(a * 96 / 128) << 8 | uint32_t(a) << 16 | uint32_t(a) << 24;
  sprite(376, 268, 128, 32, 0, 120, colour, kHudDepth);
  hud_draw_number(443 - language_shift(), 273, 0, r.chain_shown, kHudDepth, 20, 24, colour);
}

// The bands are 0-5, 6-15, 16-25 and 26 upward.
uint32_t combo_colour(uint32_t combo) {
  if (combo < 6) return 0x80404040;
  if (combo <= 15) return 0x80505080;
  if (combo <= 25) return 0x80805080;
  return 0x80805050;
}

// The character icon and the cross beside it.
void stock_icon(int32_t x, int32_t y, int32_t cross_x, int32_t cross_y, uint32_t colour,
                uint32_t depth) {
  sprite(x, y, 32, 32, ascr_player_alternate(player()) ? 192 : 160, 480, colour, depth);
  sprite(cross_x, cross_y, 24, 24, 224, 480, colour, depth);
}

// Takes eight calls from 0 to 128. It then leaves 15 in results_timer, which the waiting step that
// follows counts down.
void results_advance_line(CourseResults& s, TargetCourseRecord& r, int32_t line) {
  s.line_alpha[line] += 16;
  if (s.line_alpha[line] >= 128) {
    s.line_alpha[line] = 128;
    r.results_timer = 15;
    ++r.results_step;
  }
}

// Decrements before testing, so a timer of 15 ends on the fifteenth call.
bool count_down(TargetCourseRecord& r) { return --r.results_timer <= 0; }

// Pays one item on every fourth call, so a bonus of 60 takes 240 calls, and one more call moves
// the step on. A bonus of 0 moves on at once. The timer must be 0 on entry, and is set back to 0
// on leaving because step 13 counts up from it.
void pay_bonus(CourseResults& s, TargetCourseRecord& r) {
  if (s.shown_bonus >= s.bonus) {
    r.results_timer = 0;
    ++r.results_step;
    return;
  }
  if (++r.results_timer % 4 != 0) return;
  ++s.shown_bonus;
  se_request(kSoundBonus, 0, nullptr, 0, 0, 0, 0);
  GameObject* p = player();
  const int32_t kind = ascr_player_alternate(p) ? kItemAlternate : kItemPlain;
  const int32_t character = p ? p->kind : 0;
  const int32_t have = item_get(kind, character);
  // At 99 items the stock stays as it is, but shown_bonus still counts up to the full bonus, so
  // the sequence always ends.
  if (have < kItemCap) item_count_set(kind, character, have + 1);
  if (p) pl_equip_refresh(p);
}

}  // namespace

void ascr_e02_hud_draw() {
  TargetCourseRecord& r = target_course();
  // Drawn before the flag test, so the intro shows even while the HUD is off.
  intro_draw(r);
  if (!(g_HudFlags & kHudDrawn)) return;
  // Frames are rounded up to whole seconds: 61 frames show 2, 1 frame shows 1, and 0 appears only
  // when no time is left.
  hud_draw_number(-1, 32, 0, (r.time_left + 59) / 60, kHudDepth, 24, 32, kWhite);
  chain_banner(r);
  const uint32_t combo = g_Challenge.combo;
  if (combo != 0) {
    sprite(376, 300, 128, 32, 128, 120, combo_colour(combo), kHudDepth);
    hud_draw_number(429, 305, 0, int32_t(combo), kHudDepth, 20, 24, combo_colour(combo));
  }
  constexpr uint32_t kLabel = 0x80806080;
  sprite(278, 348, 160, 32, 0, 40, kLabel, kHudDepth);
  sprite(278, 388, 160, 32, 0, 80, kLabel, kHudDepth);
  hud_draw_number(496, 350, 4, int32_t(g_Challenge.score), kHudDepth, 20, 28, kWhite);
  // Entry 0 is the lowest passing score, the same limit ascr_e02_results_step uses to tell rank 3
  // from a fail.
  hud_draw_number(496, 390, 4, int32_t(course_thresholds(g_Challenge.challenge_number)[0]),
                  kHudDepth, 20, 28, kWhite);
  stock_icon(24, 390, 52, 398, kWhite, kHudDepth);
  GameObject* p = player();
  const int32_t stock = p ? pl_block_of(p)->stock : 0;
  // An endless player with stock left gets a fixed picture in place of the number. With a stock of
  // 0 the number is drawn after all, in red like any count of 10 or less.
  if (endless(p) && stock != 0)
    sprite(76, 394, 32, 24, 216, 440, kWhite, kHudDepth);
  else
    hud_draw_number(116, 392, 2, stock, kHudDepth, 20, 28, stock <= 10 ? kRed : kWhite);
}

// Draws whatever ascr_e02_results_step has made visible and changes nothing itself. line_alpha[0]
// belongs to the title and entries 1 to 4 to the four rows, so a row with alpha 0 has not started
// yet.
void ascr_e02_results_draw() {
  const CourseResults& s = course_results();
  const TargetCourseRecord& r = target_course();
  if (s.line_alpha[0] > 0) course_title(60, s.line_alpha[0], kLineDepth);
  constexpr int32_t kRows[4] = {160, 200, 240, 280};
  constexpr int32_t kYs[4] = {120, 170, 220, 270};
  for (int32_t i = 0; i < 4; ++i)
    if (s.line_alpha[i + 1] > 0)
      sprite(90, kYs[i], 160, 32, 0, kRows[i], with_alpha(kWhite, s.line_alpha[i + 1]), kLineDepth);
  if (int32_t a = s.line_alpha[1])
    hud_draw_number(422, 120, 5, int32_t(g_Challenge.score), kLineDepth, 24, 32,
                    with_alpha(s.failed ? kRed : kWhite, a));
  if (int32_t a = s.line_alpha[2])
    hud_draw_number(422, 170, 5, int32_t(g_Challenge.total), kLineDepth, 24, 32,
                    with_alpha(kWhite, a));
  if (int32_t a = s.line_alpha[3]) {
    // Rank 0 at the left, the fail mark at the right.
    constexpr int32_t kX[5] = {266, 298, 330, 362, 394};
    constexpr int32_t kU[5] = {0, 32, 64, 0, 32};
    constexpr int32_t kV[5] = {40, 40, 40, 80, 80};
    for (int32_t k = 0; k < 5; ++k) {
      // All five marks are drawn and only the reached rank is bright. A fail is rank 4, whose mark
      // turns red instead of white.
      uint32_t colour = k == s.rank ? kWhite : kDim;
      if (k == 4 && s.failed) colour = kRed;
      sprite(kX[k], 220, 32, 32, kU[k], kV[k], with_alpha(colour, a), kLineDepth);
    }
  }
  if (int32_t a = s.line_alpha[4]) {
    stock_icon(310, 270, 342, 274, with_alpha(kWhite, a), kLineDepth);
    hud_draw_number(422, 270, 2, s.shown_bonus, kLineDepth, 24, 32, with_alpha(kWhite, a));
  }
  if (s.verdict_alpha > 0)
    sprite(128, 340, 256, 32, 0, s.failed ? 360 : 320, with_alpha(kWhite, s.verdict_alpha),
           kLineDepth);
  draw2d_fill_screen(0, 0, 0, r.screen_fade, kLineDepth);
}

// Moves the results on by one call. Step 0 grades, 1 darkens the screen, even steps 2 to 10 fade
// in a line with waits between, 12 pays the bonus, 13 to 15 bring the verdict, and 16 waits for a
// button. Returns 0 while running, 1 when the next course should start and 2 after the last
// course; a failed course stays at 0.
int32_t ascr_e02_results_step() {
  TargetCourseRecord& r = target_course();
  CourseResults& s = course_results();
  // The verdict banner pulses on its own once it shows.
  if (s.verdict_alpha > 0) {
    // Alpha swings between 128 and 32, turning round at each end. It never reaches 0, so the
    // banner keeps pulsing. A pass takes 24 calls from one end to the other, a fail 48.
    s.verdict_alpha += s.verdict_step;
    if (s.verdict_alpha >= 128 || s.verdict_alpha <= 32) {
      s.verdict_alpha = s.verdict_alpha >= 128 ? 128 : 32;
      s.verdict_step = -s.verdict_step;
    }
  }
  ChallengeRecord& c = g_Challenge;
  switch (r.results_step) {
    case 0: {
      // The reset must come before the grading, as it clears the line alphas and the verdict left
      // by the previous course.
      s = CourseResults{};
      se_stop(kSoundPower, 0);
      if (c.highest_combo > c.best_combo) c.best_combo = c.highest_combo;
      const uint32_t* t = course_thresholds(c.challenge_number);
      // Tested from the highest threshold down, so the table must rise from t[0] to t[3]. A score
      // equal to a threshold earns its rank.
      s.rank = c.score >= t[3]   ? 0
               : c.score >= t[2] ? 1
               : c.score >= t[1] ? 2
               : c.score >= t[0] ? 3
                                 : 4;
      s.bonus = kBonus[s.rank];
      s.failed = s.rank == 4;
      // Added once per course, because the step leaves 0 in this same call.
      c.total += c.score;
      s.shown_course = c.challenge_number + 1;
      ++r.results_step;
      break;
    }
    case 1:
      r.screen_fade = uint8_t(r.screen_fade + 2);
      if (r.screen_fade > 47) {
        se_request(kSoundLine, 0, nullptr, 0, 0, 0, 0);
        ++r.results_step;
      }
      break;
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
      results_advance_line(s, r, r.results_step / 2 - 1);
      break;
    case 3:
    case 5:
    case 7:
    case 9:
      if (count_down(r)) {
        se_request(kSoundLine, 0, nullptr, 0, 0, 0, 0);
        ++r.results_step;
      }
      break;
    case 11:
    case 15:
      // Step 11 starts with the 15 left by the last line, step 15 with the 60 set in step 14. The
      // timer is zeroed because step 12 counts upward.
      if (count_down(r)) {
        r.results_timer = 0;
        ++r.results_step;
      }
      break;
    case 12:
      pay_bonus(s, r);
      break;
    case 13:
      if (++r.results_timer >= 60) {
        s.verdict_alpha = 128;
        s.verdict_step = s.failed ? -2 : -4;
        r.results_timer = 0;
        ++r.results_step;
      }
      break;
    case 14:
      r.results_timer += 16;
      // Rising by 16 from 0, this is met on the seventh call, when the verdict sound plays.
      if (r.results_timer >= 112) {
        r.results_timer = 60;
        se_request(s.failed ? kSoundFailed : kSoundPassed, 0, nullptr, 0, 0, 0, 0);
        ++r.results_step;
      }
      break;
    case 16:
      if (!(g_Pad.views[0].game_pressed & 3)) break;
      bgm_request(0x8000, 1, -1);
      // A failed course kills the player and rests at step 19, so the kill is not repeated on
      // later calls.
      if (s.failed) {
        pause_source_clear(kPauseM, kKillRelease);
        if (GameObject* p = player()) pl_kill(p);
        r.results_step = kRested;
        break;
      }
      se_request(kSoundLeave, 0, nullptr, 0, 0, 0, 0);
      fade_out(96, 0, 0, 0, -1);
      // challenge_number starts at 0, so the last course is kCourses - 1 and goes to step 17
      // instead of raising the number.
      if (uint32_t(c.challenge_number) + 1 < kCourses) {
        ++c.challenge_number;
        r.results_step = 18;
      } else {
        r.results_step = 17;
      }
      break;
    case 17:
      if (fade_frames_left() != 0) break;
      // The freeze is lifted only after the fade has run out. The step stays at 17, so another
      // call would return 2 again.
      pause_source_clear(kPauseM, kFreezeAll);
      return 2;
    case 18:
      if (fade_frames_left() != 0) break;
      return 1;
    default:
      break;
  }
  return 0;
}
