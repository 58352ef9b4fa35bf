// movie_play: the caller's side of a movie, on the root task.
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/memory_map.h"
#include "game/flow/flow_services.h"
#include "game/flow/movie.h"
#include "game/loader/loader.h"
#include "game/sound/sound_services.h"

MovieRecord g_Movie;

namespace {

// The display records the movie's size and the normal size are set on.
struct MovieDisplay {
  int32_t width = 0, height = 0;
};
MovieDisplay g_movie_display, g_normal_display;

constexpr uint32_t kMusicStopCommand = 0x8000;
constexpr uint32_t kMusicStateNibble = 0xf0;

void display_size(uint16_t flags, int32_t* w, int32_t* h) {
  switch (flags & kMovieModeMask) {
    case 1:
      *w = 640, *h = 224;
      break;
    case 2:
      *w = 320, *h = 240;
      break;
    default:
      *w = 512, *h = 224;
      break;
  }
}

void mirror_fast_flag() {
  if (state_word_0() & kS0MovieFastFlag) state_word_0() |= kS0MovieFast;
}

void stop_sound() {
  se_stop_voices(0, 0);
  task_sleep(1);
  for (int32_t channel = 0; channel < 2; ++channel) {
    stream_stop(channel);
    while (stream_is_playing(channel)) task_sleep(1);
  }
}

void wait_prefetch_idle() {
  loader_prefetch_disable();
  while (loader_prefetch_busy()) task_sleep(1);
}

void setup_buffers(uint32_t base) {
  MovieRecord& m = g_Movie;
  for (uint32_t i = 0; i < 3; ++i) m.frame_buffers[i] = base + i * kMovieFrameBufferStep;
  // The audio buffers lie in the sub-processor's memory, not in the reservation.
  for (uint32_t i = 0; i < kMovieAudioBuffers; ++i)
    m.audio_buffers[i] = emu::kIopBase + i * kMovieAudioStep;
  m.frame_slots[0] = 0xff;
  m.frame_slots[1] = 0;
}

void start_movie(uint32_t base) {
  MovieRecord& m = g_Movie;
  bgm_request(kMusicStopCommand, 1, 0);
  bgm_request_other(kMusicStopCommand, 1, 0);
  while ((bgm_channel_flags(bgm_current_channel()) & kMusicStateNibble) ||
         (bgm_channel_flags(bgm_other_channel()) & kMusicStateNibble))
    task_sleep(1);
  m.state = kMovieIdle;
  m.first_frame = 0;
  setup_buffers(base);
  movie_player_open(m.file, base + kMovieWorkOffset);
  task_start(1, movie_task);
  state_word_0() |= kS0MoviePlaying;
  mirror_fast_flag();
  // The movie task pauses this task until the movie is over.
  task_sleep(1);
}

}  // namespace

int32_t movie_play(int32_t n) {
  MovieRecord& m = g_Movie;
  if (n < 0 || n >= kMovieRows) {
    if (!m.reported_number) DbgReportError(kMovieModule, kMovieLineNumber);
    m.reported_number = true;
    return 0;
  }
  const MovieRow& row = kMovieTable[n];
  stop_sound();

  display_size(row.flags, &m.display_width, &m.display_height);
  m.result = 0;
  m.audio_buffer = (state_word_0() & kS0MovieAudioAllowed) && (row.flags & kMovieMayUseAudioBuffer);
  EmuSetDoubleBuffer(&g_movie_display, 0, m.display_width, m.display_height, 0);
  EmuSetDoubleBuffer(&g_normal_display, 0, 512, 224, 0);
  m.display_state = 1;

  state_word_0() |= kS0MoviePlaying | kS0MovieScreen;
  mirror_fast_flag();
  m.file = row.file;
  m.message = row.message;
  m.state = kMovieIdle;
  m.first_frame = 0;
  m.frame_index = -1;
  m.player = nullptr;

  loader_set_flag(0);
  wait_prefetch_idle();
  // The top goes back where it was, not to the rounded base, so an unaligned top is kept.
  const uint32_t top = g_System.resident_top;
  const uint32_t base = (top + 63) & ~63u;
  const bool fits = uint64_t(base) + kMovieReserve <= emu::kMainBase + emu::kMainSize;
  if (fits) {
    m.base = base;
    sys_set_resident_top((base + kMovieReserve + 15) & ~15u);
  } else if (!m.reported_reserve) {
    DbgReportError(kMovieModule, kMovieLineReserve);
    m.reported_reserve = true;
  }
  loader_prefetch_enable();

  if (fits) start_movie(base);
  // A reservation past main memory plays nothing; the state bits and the loader are put back
  // as after a movie.
  if (!fits) state_word_0() &= ~(kS0MoviePlaying | kS0MovieScreen);

  wait_prefetch_idle();
  sys_set_resident_top(top);
  loader_prefetch_enable();
  loader_set_flag(1);
  return int32_t(m.result);
}
