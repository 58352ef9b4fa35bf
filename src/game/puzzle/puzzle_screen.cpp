/*
 * Keeps its place in the shared puzzle record, whose step field selects the one stage that a call
 * runs. World flags, pauses and hidden effects are set on the way in, once the screen is dark, and
 * undone in put_back() and end(), so a change to one side needs its match on the other. The
 * handler's return value decides when the way out starts. The type stays in the record to the
 * last, because the closing stages still choose by it.
 */
#include "game/puzzle/puzzle_screen.h"

#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/effect/effect_services.h"
#include "game/flow/fade.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_handlers.h"
#include "game/puzzle/puzzle_record.h"
#include "game/puzzle/puzzle_sparkle.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/background.h"

// Indexed directly by type, so the order of the rows is fixed; loads_data() keeps type 0 and types
// from 10 up away from it.
const PuzzleResource PuzzleResourceTable[kPuzzleLoadedTypes] = {
    {0, 0, 0},       {721, 0, 0x40e}, {842, 0, 0x60e},  {603, 0, 0x70e},  {724, 0, 0x70e},
    {639, 0, 0x70e}, {429, 0, 0x80e}, {1075, 0, 0x70e}, {1076, 0, 0x70e}, {1077, 0, 0x70e},
};

namespace {
constexpr const char* kModule = "puzzle_screen";
constexpr int kLineNoHandler = 1;

// Zero is the first stage, so a record with its steps cleared starts with the fade-out. The two
// return stages differ only in whether put_back() resumes the sound effects.
enum ScreenStep : uint8_t { kFadeOut, kPrefetchWait, kLoad, kRun, kReturn, kReturnQuiet, kEnd };

constexpr uint32_t kPuzzleVramArea = 7;
constexpr int32_t kBgWidth = 512, kBgHeight = 448;
// State word A while the screen is up, and its bit of the loaded puzzle.
constexpr uint32_t kSAPuzzleUp = 0x2000006, kSAPuzzleLoaded = 0x80000000;
constexpr uint32_t kS0WorldHidden = kS0SubScreenUp, kS0TextureArea7 = 0x400000;
constexpr uint32_t kPausePuzzleExtra = 0xef0;
constexpr uint32_t kHiddenEffects = 0x0fbf6e01;
constexpr uint32_t kFadeOutChallenge = 60, kFadeOutPuzzle = 1, kFadeInFrames = 20;
constexpr int32_t kSoundPause = 0, kSoundResume = 1;

PuzzleLoadServices g_load;

bool ends_challenge(uint8_t type) {
  return type == kPuzzleChallengeGrade || type == kPuzzleChallengeAbort;
}
bool loads_data(uint8_t type) { return type >= 1 && type < kPuzzleLoadedTypes; }
// After these the world stays paused for one more frame.
bool pauses_after(uint8_t type) {
  return type == kPuzzleDialLock || type == kPuzzleNumberSwap || type == kPuzzleSequence ||
         ends_challenge(type);
}
bool fade_done() { return fade_frames_left() == 0; }

// The first call starts the fade and later calls poll it. The world is hidden and VRAM area 7
// emptied only after the fade has ended, while nothing of it can be seen.
void fade_out_world(PuzzleRecord& r) {
  if (r.sub_step == 0) {
    r.sub_step = r.phase = r.mark = 0;
    fade_out(ends_challenge(r.type) ? kFadeOutChallenge : kFadeOutPuzzle, 0, 0, 0, -1);
    r.sub_step = 1;
    return;
  }
  if (!fade_done()) return;
  state_word_a() |= kSAPuzzleUp;
  pause_source_set(kPauseM, kPauseWorldUpdate);
  state_word_0() |= kS0WorldHidden;
  state_word_0() &= ~kS0TextureArea7;
  vram_area_release(kPuzzleVramArea);
  vram_area_reset(kPuzzleVramArea);
  loader_prefetch_area_drop(g_SysBlocks.prefetch_area);
  loader_prefetch_disable();
  r.step = kPrefetchWait;
  // The handler shares this byte and expects to find its own first step, 0, in it.
  r.sub_step = 0;
}

void load_picture(PuzzleRecord& r) {
  const PuzzleResource& res = PuzzleResourceTable[r.type];
  bg_clear();
  // Without a registered service no file is requested and the base falls back to 0. The loop below
  // sleeps until the loader is idle, so the picture and the texture are looked up only after the
  // load.
  if (g_load.request_area5) g_load.request_area5(res.file);
  while (loader_busy()) task_sleep(1);
  bg_select(g_load.area5_base ? g_load.area5_base() : 0, 0, kBgWidth, kBgHeight);
  r.sprite_sheet = emu::to_addr(vram_find_texture(kPuzzleVramArea, res.texture));
}

void set_up(PuzzleRecord& r) {
  r.step = kRun;
  // The board size picks the final pipe type, and this must come before the load and the handler
  // lookup, which both go by type. A size of 1, for example, gives kPuzzlePipeSmall + 1.
  if (r.type == kPuzzlePipeSmall)
    r.type = uint8_t(kPuzzlePipeSmall + puzzle_pipe_board_size(r.parameter));
  if (loads_data(r.type)) load_picture(r);
  if (r.type == kPuzzleSequence) puzzle_backdrop_create();
  state_word_a() |= kSAPuzzleLoaded;
  g_EffectManager.hidden_categories |= kHiddenEffects;
  pause_source_set(kPauseM, kPausePuzzleExtra);
  if (!ends_challenge(r.type)) fade_in(kFadeInFrames, 0, 0, 0, -1);
  if (r.type != kPuzzleSequence) se_pause_control(kSoundPause);
}

void run(PuzzleRecord& r) {
  PuzzleHandler handler = puzzle_handler_of(r.type);
  if (!handler) {
    // A type without a handler would hold the screen for ever: it is left as if cancelled.
    DbgReportOnce(kModule, kLineNoHandler);
    r.step = kReturn;
    return;
  }
  const int32_t result = handler(&r);
  // Zero keeps the handler running next frame. For a number swap 1 leads to kReturnQuiet and -1 to
  // kReturn; the other types take kReturn for both signs.
  if (result == 0) return;
  // A solved number swap fades out itself and keeps the sound effects paused.
  r.step = r.type == kPuzzleNumberSwap && result > 0 ? kReturnQuiet : kReturn;
}

void put_back(PuzzleRecord& r) {
  // A handler may report while its closing fade still runs, and the sprites must stay in VRAM
  // until the screen is dark.
  if (!fade_done()) return;
  if (r.step == kReturn) se_pause_control(kSoundResume);
  state_word_0() &= ~kS0TextureArea7;
  vram_area_release(kPuzzleVramArea);
  r.step = kEnd;
}

void end(PuzzleRecord& r) {
  // The steps go back to 0 for the next puzzle, but the type is kept for the tests below.
  r.step = r.sub_step = r.phase = r.mark = 0;
  moji_msg_close(0);
  state_word_0() &= ~kS0WorldHidden;
  state_word_a() &= ~kSAPuzzleUp;
  pause_source_clear(kPauseM, kPauseWorldUpdate);
  bg_disable();
  loader_prefetch_area_reset(g_SysBlocks.prefetch_area);
  loader_prefetch_enable();
  game_end_mode();
  if (pauses_after(r.type)) {
    pause_source_set(kPauseE, kPauseOneFrame);
    state_word_a() |= kSAOneFramePause;
  }
  state_word_a() &= ~kSAPuzzleLoaded;
  g_EffectManager.hidden_categories &= ~kHiddenEffects;
  pause_source_clear(kPauseM, kPausePuzzleExtra);
  effect_end_category(kPuzzleEffectCategory);
  fade_in(kFadeInFrames, 0, 0, 0, -1);
  // A challenge ending also moves the game record to its end state, from that state's first step.
  if (ends_challenge(r.type)) {
    GameRecord& g = game_record();
    g.state = kGameStateEnd;
    g.step = 0;
    g.sub_step = 0;
  }
}
}  // namespace

void puzzle_set_load_services(const PuzzleLoadServices& services) { g_load = services; }

int32_t puzzle_screen() {
  PuzzleRecord& r = puzzle_record();
  switch (r.step) {
    case kFadeOut:
      fade_out_world(r);
      break;
    case kPrefetchWait:
      // Prefetching was disabled a stage earlier, but a read already under way has to finish
      // before the puzzle's own load starts.
      if (!loader_prefetch_busy()) r.step = kLoad;
      break;
    case kLoad:
      set_up(r);
      break;
    case kRun:
      run(r);
      break;
    case kReturn:
    case kReturnQuiet:
      put_back(r);
      break;
    default:
      end(r);
      break;
  }
  return 0;
}
