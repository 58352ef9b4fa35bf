#pragma once
// Movie playback: a full-screen movie between scenes. movie_play switches the display to the
// movie's size, reserves resident memory for the player, starts the movie task in task slot 1
// (which pauses the caller's slot 0 while it plays) and returns when the movie has ended or was
// skipped. The platform's movie player decodes and draws the movie itself.
#include <cstdint>

struct SfdPlayer;

inline constexpr int kMovieRows = 20;
inline constexpr uint16_t kMovieNoMessage = 0xffff;
inline constexpr uint16_t kMovieModeMask = 0xf;
inline constexpr uint16_t kMovieMayUseAudioBuffer = 0x10;

struct MovieRow {
  uint16_t file;     // in the file-name table
  uint16_t message;  // of message bank 0, shown at the first decoded frame; kMovieNoMessage
  uint16_t flags;    // low nibble the display mode; kMovieMayUseAudioBuffer
};
static_assert(sizeof(MovieRow) == 6);
extern const MovieRow kMovieTable[kMovieRows];

// The player's reservation from the resident top and its parts.
inline constexpr uint32_t kMovieReserve = 0x9a0000;
inline constexpr uint32_t kMovieFrameBufferStep = 0x118000;
inline constexpr uint32_t kMovieWorkOffset = 0x348000, kMovieWorkSize = 0x658000;
inline constexpr uint32_t kMovieAudioBuffers = 6, kMovieAudioStep = 0x5510;

// State word 0 bits of the playback.
inline constexpr uint32_t kS0MovieFastFlag = 0x20;  // mirrors itself into kS0MovieFast
inline constexpr uint32_t kS0MovieFast = 0x40;
inline constexpr uint32_t kS0MoviePrefetchCut = 0x400;  // a skip cut a prefetch short
inline constexpr uint32_t kS0MovieAudioAllowed = 0x800;
inline constexpr uint32_t kS0MovieSkipAllowed = 0x40000;
inline constexpr uint32_t kS0MoviePlaying = 0x80000;
inline constexpr uint32_t kS0MovieScreen = 0x40000000;
// The skip: Start, pressed this frame on pad view 0.
inline constexpr uint32_t kMovieSkipButton = 0x8;

enum MovieState : uint32_t { kMovieIdle = 0, kMoviePlaying = 1, kMovieFinished = 2 };

struct MovieRecord {
  uint32_t state = kMovieIdle;
  uint8_t first_frame = 0;
  int8_t frame_index = -1;  // -1: no frame to show
  uint32_t frame_buffers[3] = {};
  uint32_t audio_buffers[kMovieAudioBuffers] = {};
  uint8_t frame_slots[2] = {};
  uint16_t message = kMovieNoMessage;
  int32_t display_width = 512, display_height = 224;
  uint32_t result = 0;  // 1: skipped
  uint32_t base = 0;    // the reserved buffer's base (console address)
  uint32_t display_state = 0;
  uint16_t file = 0;
  bool audio_buffer = false;  // the player may take the reserved audio buffers
  SfdPlayer* player = nullptr;
  // The reports' armed bytes: an unknown movie number, a reservation past main memory.
  bool reported_number = false, reported_reserve = false;
};
extern MovieRecord g_Movie;

inline constexpr const char* kMovieModule = "movie";
inline constexpr int kMovieLineNumber = 20;
inline constexpr int kMovieLineReserve = 21;

// The movie task (task slot 1).
void movie_task(void*);
// One frame of the player: 1 when the movie has ended.
int32_t movie_step();

// The platform's player on movie file `file`, over the work buffer at `work` (console address);
// no player when the library's work size does not fit.
void movie_player_open(uint16_t file, uint32_t work);
// True with no player or once the player reports its end.
bool movie_player_finished();
// Stops and destroys the player.
void movie_player_close();
