#pragma once
// The stream player: two numbered stream channels (0 and 1) over the stream library's handles,
// each with its file, its pause switch and its start-up progress, so that the music service can
// start two streams paused and release them together once both are ready. A channel of 2 or
// more is ignored (stream_is_playing answers true for it). While the stream-off bit of the
// system object's stream switch word is set, nothing starts and the readiness and playing
// questions answer true.
#include <cstdint>

struct AdxtHandle;

inline constexpr uint32_t kStreamWorkBytes = 416228;
inline constexpr int32_t kStreamNoFile = -1;

// The library calls the player makes; the program's are the stream library's own, and a test
// puts its double in.
struct StreamLibrary {
  AdxtHandle* (*create)(int32_t channels, void* work, int32_t work_size);
  void (*start_afs)(AdxtHandle* handle, int32_t partition, int32_t file);
  void (*stop)(AdxtHandle* handle);
  int32_t (*status)(AdxtHandle* handle);
  void (*set_volume)(AdxtHandle* handle, int32_t volume);
  void (*pause)(AdxtHandle* handle, int32_t on);
  void (*set_reload)(AdxtHandle* handle, int32_t sectors);
  int32_t (*buffered_sectors)(AdxtHandle* handle);
  int32_t (*buffer_safe)(AdxtHandle* handle);
  int32_t (*ready)(AdxtHandle* handle);
};
const StreamLibrary& stream_library_default();
void stream_set_library(const StreamLibrary& library);

struct StreamPlayer {
  AdxtHandle* handle[2];
  uint8_t* work[2];
  int32_t file[2];
  uint8_t starting[2];
  uint32_t frames[2];
  uint8_t paused[2];
};
StreamPlayer& stream_player();

int32_t stream_start_afs(uint32_t channel, int32_t file);
int32_t stream_start_host(uint32_t channel, const char* name);
int32_t stream_set_volume(uint32_t channel, int32_t volume);
void stream_set_pan(uint32_t channel, int32_t pan);
void stream_pause(uint32_t channel, int32_t on);
void stream_set_output_mode(uint8_t mode);

// The channels' per-frame poll (the loader's service): an ended stream is stopped, and a
// starting one is judged ready once its buffer is safe, 60 frames have passed or 80 % of its
// 187 sectors are buffered.
void stream_poll();
// False while a playing channel is still starting.
bool stream_none_starting();
