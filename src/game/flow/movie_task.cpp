// The movie task (slot 1) and the player it drives.
#include <cstring>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "game/flow/fade.h"
#include "game/flow/movie.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/sound/sound_services.h"
#include "sdk/movie_player.h"

namespace {

constexpr uint32_t kMessageWindowFlags = 0x20000000;
constexpr int32_t kMutedVolume = -960;  // tenths of a decibel

// The platform's player draws the movie itself and hands no decoded frames to the game, so no
// frame is ever copied, linked or announced by a first-frame message.
bool player_frame_ready() { return false; }

bool skip_requested() {
  return (state_word_0() & kS0MovieSkipAllowed) && (g_Pad.views[0].pressed & kMovieSkipButton);
}

void fast_flag(bool on) {
  if (!(state_word_0() & kS0MovieFastFlag)) return;
  if (on)
    state_word_0() |= kS0MovieFast;
  else
    state_word_0() &= ~kS0MovieFast;
}

}  // namespace

void movie_player_open(uint16_t file, uint32_t work) {
  MovieRecord& m = g_Movie;
  m.player = nullptr;
  uint32_t params[12] = {};  // the 48-byte creation parameters
  params[0] = 1;
  params[1] = 6000000;
  params[2] = 640;
  params[3] = 448;
  params[4] = 3;
  params[5] = 1;
  if (uint32_t(CalcWorkCprmSfd(params)) > kMovieWorkSize) return;
  m.player = PlyCreateSofdec(params, nullptr);
  if (!m.player) return;
  m.state = kMoviePlaying;
  // The player's work stays in the reservation's work part; the port's player needs none.
  (void)work;
  if (MovieSoundByte == 0) SfdPlayerSetVolume(m.player, kMutedVolume);
  mwPlyStartAfs(m.player, 1, file);
}

bool movie_player_finished() {
  SfdPlayer* p = g_Movie.player;
  if (!p) return true;
  const int32_t status = SfdPlayerGetStatus(p);
  return status == 3 || status == 4;
}

void movie_player_close() {
  if (!g_Movie.player) return;
  SfdPlayerDestroy(g_Movie.player);
  g_Movie.player = nullptr;
}

int32_t movie_step() {
  MovieRecord& m = g_Movie;
  if (movie_player_finished()) {
    m.state = kMovieFinished;
    return 1;
  }
  if (!player_frame_ready()) return 0;
  if (!m.first_frame) {
    m.first_frame = 1;
    if (m.message != kMovieNoMessage) moji_msg_open(m.message, kMessageWindowFlags, 0, 0);
    fade_in(0, 0, 0, 0, -1);
  }
  return 0;
}

void movie_task(void*) {
  MovieRecord& m = g_Movie;
  task_pause(0);
  task_sleep(1);
  m.display_state = 2;
  for (;;) {
    if (skip_requested()) {
      fast_flag(false);
      if (loader_prefetch_busy()) state_word_0() |= kS0MoviePrefetchCut;
      m.result = 1;
      break;
    }
    fast_flag(true);
    if (movie_step()) break;
    task_sleep(1);
  }
  moji_msg_close(0);
  m.frame_index = -1;
  task_sleep(1);
  movie_player_close();
  state_word_0() &= ~(kS0MovieSkipAllowed | kS0MoviePlaying);
  fast_flag(false);
  task_sleep(1);
  state_word_0() &= ~kS0MovieScreen;
  task_resume(0);
  task_exit();
}
