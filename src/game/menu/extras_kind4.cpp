// The screen of extra mode 4: start or back, with the mode's files read ahead while it shows;
// after a run with game flag 299 set, its result picture and music.
#include "game/loader/loader.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/extras_screen.h"
#include "game/menu/title_task.h"

namespace {

using namespace extras;

constexpr int32_t kFlagCleared = 299;
constexpr int32_t kResultMusic = 653;
constexpr uint32_t kMusicStart = 0x100, kMusicFadeStop = 0x8000;
// The title's files that make room for the mode's, and the mode's files.
constexpr int32_t kModeFiles[] = {1005, 1229, 4, 623, 625};

enum State : uint8_t {
  kShow,
  kChoose,
  kBack = kStateBack,
  kStart,
  kToPicture,
  kPicture,
  kResult,
  kResultEnd
};
static_assert(kStart == kStateStart);

// The title's files leave the queue before the mode's are added. prefetch_title_files is the exact
// reverse, so the two lists must be changed together.
void prefetch_mode_files() {
  loader_prefetch_cancel(876);
  loader_prefetch_cancel(title_extras_file());
  loader_prefetch_cancel(998);
  loader_prefetch_cancel(997);
  for (int32_t f : kModeFiles) loader_prefetch_add(f);
}

void prefetch_title_files() {
  for (int32_t f : kModeFiles) loader_prefetch_cancel(f);
  loader_prefetch_add(997);
  loader_prefetch_add(998);
  loader_prefetch_add(title_extras_file());
  loader_prefetch_add(876);
}

// After a cleared run the result comes first and nothing is prefetched. The mode's files are
// queued when a later pass shows the choices.
void show(TitleRecord* t) {
  fade_in(kFadeFrames);
  if (t->screen_mode) {
    show_chunk(t, 10);
    t->show_choices = 0;
    music(kMusicStart, -1, kResultMusic);
    t->screen_state = kResult;
  } else {
    show_chunk(t, 8);
    t->show_choices = 1;
    t->screen_state = kChoose;
    prefetch_mode_files();
  }
}

void choose(TitleRecord* t) {
  if (fading()) return;
  const uint32_t p = pressed();
  if ((p & kConfirm) && t->screen_choice == 0) {
    fade_out(kFadeFrames);
    sound(kSoundDecide);
    // The queued mode files are kept, since the run is about to need them.
    t->screen_state = kToPicture;
  } else if (p & (kConfirm | kCancel)) {
    fade_out(kFadeFrames);
    sound(kSoundBack);
    t->screen_state = kBack;
    // Going back undoes the read-ahead, so the title's files are queued again while the fade runs.
    prefetch_title_files();
  } else {
    choice_move(&t->screen_choice, 1);
  }
}

}  // namespace

void extras_kind4_prepare(TitleRecord* t, int32_t after_run) {
  t->screen_state = t->screen_step = t->screen_choice = 0;
  find_choice_set(t);
  t->screen_mode = 0;
  // The flag counts only after a run; opening the screen from the menu shows the choices even when
  // it is set.
  if (after_run && game_flag(kFlagCleared)) t->screen_mode = 1;
}

int32_t extras_kind4_screen(TitleRecord* t) {
  int32_t result = 0;
  switch (t->screen_state) {
    case kShow:
      show(t);
      break;
    case kChoose:
      choose(t);
      break;
    case kBack:
    case kStart:
      result = screen_end(t);
      break;
    case kToPicture:
      if (fading()) break;
      show_chunk(t, 9);
      // Hidden only now, so the choices stay on screen with their picture until it has faded out.
      t->show_choices = 0;
      fade_in(kFadeFrames);
      t->screen_state = kPicture;
      break;
    case kPicture:
      press_on(t, kStart);
      break;
    case kResult:
      // press_on is true just on the call that takes the press, so the music command is sent once.
      // With screen_mode cleared, the next kShow opens the choices.
      if (!press_on(t, kResultEnd)) break;
      music(kMusicFadeStop, 1, -1);
      t->screen_mode = 0;
      break;
    case kResultEnd:
      // The result picture must be gone first, because show changes the background and starts a
      // fade in without waiting.
      if (!fading()) t->screen_state = kShow;
      break;
    default:
      t->screen_state = kShow;  // no such state: the screen starts over
      break;
  }
  // Drawn after the state step, so a change that show makes to this flag already counts in the
  // same call.
  if (t->show_choices) {
    choice_sprite(t, 156, 336, 0, 0, t->screen_choice == 0 ? kChoiceOn : kChoiceOff);
    choice_sprite(t, 156, 380, 0, 64, t->screen_choice == 1 ? kChoiceOn : kChoiceOff);
  }
  return result;
}
