// The challenge's screen (extra mode 3): start with an option, the ranking, or back; after a
// run the result picture, the ranking with the new entry, an unlock and the save screen.
#include "game/menu/challenge.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"
#include "game/stage/background.h"

namespace {

using namespace extras;

constexpr uint32_t kUnlockSpecial = 0x800000;  // of unlock words 1 and 2
constexpr int32_t kMessageUnlock = 46;
constexpr uint32_t kUnlockWindow = 0x80000000;
constexpr uint8_t kFull = 128, kStepMain = 16, kStepOption = 8;
constexpr uint8_t kRising = 1, kFalling = 0;

enum State : uint8_t {
  kShow,
  kChoose,
  kOption,
  kBack,
  kStart,
  kToRanking,
  kRanking,
  kRankingBack,
  kStartPicture,
  kStartWait,
  kUnlock,
  kUnlockWait,
  kSave,
  kResult,
  kToSave,
  kSaveFade,
};
static_assert(kBack == kStateBack && kStart == kStateStart);

// Alpha A of the three main choices (its direction in show_a) and alpha O of the two option
// choices (show_b) move toward 128 or 0.
uint8_t& main_alpha(TitleRecord* t) { return t->screen_alpha; }
// This screen uses show_choices as an alpha from 0 to 128, not as a yes/no flag.
uint8_t& option_alpha(TitleRecord* t) { return t->show_choices; }

// The sum is formed as an int, so it cannot wrap before the clamp: 120 + 16 = 136 gives 128. A
// full rise from 0 takes 8 steps of 16 or 16 steps of 8.
uint8_t toward(uint8_t alpha, uint8_t direction, uint8_t step) {
  if (direction == kRising) return alpha + step >= kFull ? kFull : uint8_t(alpha + step);
  return alpha <= step ? 0 : uint8_t(alpha - step);
}

// Waits for the old picture to fade out, then picks the entry by screen_mode: 1 opens the ranking,
// 2 the result picture, anything else the choices. Both alphas are set outright, so the main
// choices appear with the picture's fade and not by their own ramp.
void show(TitleRecord* t) {
  if (fading()) return;
  main_alpha(t) = kFull;
  t->show_a = kRising;
  option_alpha(t) = 0;
  t->show_b = kFalling;
  if (t->screen_mode == 1) {
    main_alpha(t) = 0;
    t->show_a = kFalling;
    show_chunk(t, 5);
    t->screen_step = 0;
    t->screen_state = kRanking;
  } else if (t->screen_mode == 2) {
    main_alpha(t) = 0;
    t->show_a = kFalling;
    // Chunk 6 belongs to mode option 0 and chunk 7 to any other. The option is the one
    // challenge_reset stored for the run, not the current setting.
    show_chunk(t, 6 + (g_Challenge.mode_option != 0 ? 1 : 0));
    sound(kSoundUnlock);
    t->screen_state = kResult;
  } else {
    show_chunk(t, 3);
    t->screen_state = kChoose;
  }
  fade_in(kFadeFrames);
}

void choose(TitleRecord* t) {
  if (fading()) return;
  const uint32_t p = pressed();
  if ((p & kConfirm) && t->screen_choice == 0) {
    sound(kSoundDecide);
    t->screen_choice2 = 0;
    // Going to the options changes no picture: the two choice rows cross over by alpha alone, so
    // no screen fade is started.
    t->show_a = kFalling;
    t->show_b = kRising;
    t->screen_state = kOption;
  } else if ((p & kConfirm) && t->screen_choice == 1) {
    sound(kSoundDecide);
    fade_out(kFadeFrames);
    t->screen_state = kToRanking;
  } else if (p & (kConfirm | kCancel)) {
    sound(kSoundBack);
    fade_out(kFadeFrames);
    t->show_a = kFalling;
    t->screen_state = kBack;
  } else {
    choice_move(&t->screen_choice, 2);
  }
}

void option(TitleRecord* t) {
  // Input waits until the options are fully shown, which takes 16 draws from 0. This also keeps
  // the confirm that opened them from choosing one.
  if (option_alpha(t) < kFull) return;
  const uint32_t p = pressed();
  if (p & kConfirm) {
    // Stored before the run starts, because challenge_reset copies it into the run's record.
    g_Settings.special_mode = t->screen_choice2 == 1 ? 1 : 0;
    sound(kSoundDecide);
    fade_out(kFadeFrames);
    t->show_a = t->show_b = kFalling;
    t->screen_state = kStartPicture;
  } else if (p & kCancel) {
    sound(kSoundBack);
    t->show_a = kRising;
    t->show_b = kFalling;
    t->screen_state = kChoose;
  } else if ((p & kLeft) && t->screen_choice2 > 0) {
    sound(kSoundMove);
    t->screen_choice2 = 0;
  } else if ((p & kRight) && t->screen_choice2 < 1) {
    sound(kSoundMove);
    t->screen_choice2 = 1;
  }
}

// The ranking is drawn on every call, also during fades, while a press counts only after the
// drawing reports itself complete and the fade has ended.
void ranking(TitleRecord* t) {
  const int32_t complete = extras_ranking_draw(t);
  if (fading() || !complete || !confirm_or_cancel()) return;
  sound(kSoundDecide);
  fade_out(kFadeFrames);
  // The order matters: after result kind 2 the first unlock comes before the other exits, even
  // without a new record, and it leads to the save screen itself. Otherwise a visit from the menu
  // or a run without a new record goes back, and a new record goes to saving.
  if (t->screen_mode == 2 && !(g_Settings.unlock & kUnlockSpecial))
    t->screen_state = kUnlock;
  else if (t->screen_mode == 0 || !t->new_record)
    t->screen_state = kRankingBack;
  else
    t->screen_state = kToSave;
  // Cleared after the choice above has used it, so that the next kShow opens the choices and not
  // the run's result again.
  t->screen_mode = 0;
}

// Alpha fills the top byte: at 128 a selected choice gets 0x80606060 and the others 0x80303030.
uint32_t colour(uint8_t alpha, bool on) {
  return uint32_t(alpha) << 24 | (on ? 0x606060u : 0x303030u);
}

// Both alphas move once per call whatever the state is, so a state function just sets a direction
// and the ramp goes on through later states.
void draw(TitleRecord* t) {
  main_alpha(t) = toward(main_alpha(t), t->show_a, kStepMain);
  option_alpha(t) = toward(option_alpha(t), t->show_b, kStepOption);
  constexpr uint32_t kDepth = 0xfffc;
  if (main_alpha(t) > 0)
    for (int32_t i = 0; i < 3; ++i)
      choice_sprite(t, 156, 300 + 32 * i, 0, 32 * i, colour(main_alpha(t), t->screen_choice == i),
                    kDepth);
  if (option_alpha(t) > 0) {
    choice_sprite(t, 56, 316, 0, 96, colour(option_alpha(t), t->screen_choice2 == 0), kDepth);
    choice_sprite(t, 256, 316, 0, 128, colour(option_alpha(t), t->screen_choice2 == 1), kDepth);
  }
}

}  // namespace

void extras_kind3_prepare(TitleRecord* t, int32_t after_run) {
  t->screen_state = t->screen_step = t->screen_choice = t->screen_choice2 = t->screen_alpha = 0;
  t->screen_mode = t->new_record = 0;
  // Result kinds 1 and 2 lead show to the ranking or the result picture; without a run the mode
  // stays 0.
  if (after_run) t->screen_mode = uint8_t(g_Challenge.result_kind);
  find_choice_set(t);
}

int32_t extras_kind3_screen(TitleRecord* t) {
  int32_t result = 0;
  switch (t->screen_state) {
    case kShow:
      show(t);
      break;
    case kChoose:
      choose(t);
      break;
    case kOption:
      option(t);
      break;
    case kBack:
    case kStart:
      result = screen_end(t);
      break;
    case kToRanking:
      // The picture is swapped only after the fade out, so the change is not seen.
      if (fading()) break;
      show_chunk(t, 5);
      main_alpha(t) = 0;
      t->show_a = kFalling;
      fade_in(kFadeFrames);
      t->screen_step = 0;
      t->screen_state = kRanking;
      break;
    case kRanking:
      ranking(t);
      break;
    case kRankingBack:
      // Still drawn while the fade out runs, so the entries do not vanish before the picture.
      extras_ranking_draw(t);
      if (!fading()) t->screen_state = kShow;
      break;
    case kStartPicture:
      if (fading()) break;
      show_chunk(t, 4);
      fade_in(kFadeFrames);
      t->screen_state = kStartWait;
      break;
    case kStartWait:
      press_on(t, kStart);
      break;
    case kUnlock:
      if (fading()) break;
      message_open_bank2(kMessageUnlock, kUnlockWindow);
      bg_disable();
      sound(kSoundUnlock);
      // With the bit set, ranking no longer leads here, so the message appears once.
      g_Settings.unlock |= kUnlockSpecial;
      g_Settings.new_unlock |= kUnlockSpecial;
      t->screen_state = kUnlockWait;
      break;
    case kUnlockWait:
      fade_in(0);
      if (message_active()) break;
      sound(kSoundDecide);
      t->screen_state = kSave;
      break;
    case kSave:
      if (svld_screen_title() != 0) break;
      g_TitleSaveNeeded = 0;
      fade_out(0);
      t->screen_state = kShow;
      break;
    case kResult:
      // screen_mode stays 2 through the ranking, which needs it to decide on the unlock.
      press_on(t, kToRanking);
      break;
    case kToSave:
      if (fading()) break;
      bg_disable();
      // The background goes off in this call and the fade is lifted in the next, before the save
      // screen is first called.
      t->screen_state = kSaveFade;
      break;
    case kSaveFade:
      fade_in(0);
      t->screen_state = kSave;
      break;
    default:
      t->screen_state = kShow;  // no such state: the screen starts over
      break;
  }
  draw(t);
  return result;
}
