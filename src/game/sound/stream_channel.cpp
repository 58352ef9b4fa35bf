/*
 * Keeps two streams going over a table of library calls, with one shared player record holding
 * each channel's handle, file and start-up state. stream_init has to run first, since without a
 * handle a start, stop or volume call does nothing. A start stops the old stream, sets the volume
 * and marks the channel as starting; stream_poll then clears that mark, and until it does a
 * playing channel holds stream_is_ready false for both. Stopping, or reaching the end, puts the
 * mark back for the next stream.
 */
#include "game/sound/stream_channel.h"

#include <cstdio>
#include <cstring>

#include "class/c_system.h"
#include "game/sound/sound_services.h"
#include "sdk/stream_player.h"

namespace {

constexpr int32_t kStatPlaying = 3, kStatPlayingToo = 4, kStatEnded = 5;
constexpr int32_t kPartition = 1;
constexpr int32_t kReloadSectors = 96;
constexpr int32_t kStartPaced = -40, kStartPlain = -80;
constexpr uint32_t kStreamPacing = 0x40000000;
constexpr uint32_t kReadyFrames = 60;
// 150 buffered sectors are the first to pass: 150 / 187 is 0.802, while 149 / 187 is 0.797.
constexpr float kPerSector = 0.0053475937f;  // 1 / 187
constexpr float kReadyShare = 0.8f;
constexpr uint32_t kChannels = 2;

StreamLibrary g_library = stream_library_default();
StreamPlayer g_player{};

bool streams_off() { return g_System.general[kSysStreamSwitchWord] & kSysStreamOff; }

AdxtHandle* handle_of(uint32_t channel) {
  return channel < kChannels ? g_player.handle[channel] : nullptr;
}

int32_t stop_channel(uint32_t channel);

}  // namespace

const StreamLibrary& stream_library_default() {
  static const StreamLibrary library = {
      ADXT_Create,        ADXT_StartAfs,       ADXT_Stop,          AdxtGetStat,
      AdxtSetVolume,      ADXT_Pause,          ADXT_SetReloadSct,  ADXT_GetNumSctIbuf,
      ADXT_IsIbufSafety,  ADXT_IsReadyPlayStart};
  return library;
}

// The table is copied, so the caller's own need not outlive the call.
void stream_set_library(const StreamLibrary& library) { g_library = library; }

StreamPlayer& stream_player() { return g_player; }

void stream_init(int32_t) {
  for (uint32_t c = 0; c < kChannels; ++c) {
    if (g_player.handle[c] == nullptr) {
      // The work buffer is kept when create returns null, so a later call tries again with the
      // same memory.
      if (g_player.work[c] == nullptr) g_player.work[c] = new uint8_t[kStreamWorkBytes]();
      g_player.handle[c] = g_library.create(2, g_player.work[c], int32_t(kStreamWorkBytes));
    }
    if (g_player.handle[c] != nullptr) g_library.set_reload(g_player.handle[c], kReloadSectors);
    g_player.file[c] = kStreamNoFile;
    g_player.starting[c] = 1;
    g_player.paused[c] = 0;
    g_player.frames[c] = 0;
  }
  AdxtNoOp(-1);
}

int32_t stream_start_afs(uint32_t channel, int32_t file) {
  if (channel >= kChannels || streams_off()) return 0;
  // Stopping first matters: it also clears the file number, which is why the new one is stored
  // afterwards.
  stop_channel(channel);
  AdxtHandle* h = handle_of(channel);
  if (h == nullptr) return 0;
  g_player.file[channel] = file;
  g_library.set_volume(h, (g_System.state_a & kStreamPacing) ? kStartPaced : kStartPlain);
  g_library.start_afs(h, kPartition, file);
  g_player.starting[channel] = 1;
  g_player.frames[channel] = 0;
  return 0;
}

int32_t stream_start_host(uint32_t channel, const char* name) {
  if (channel >= kChannels || streams_off()) return 0;
  stop_channel(channel);
  AdxtHandle* h = handle_of(channel);
  if (h == nullptr) return 0;
  char path[256];
  // The prefix takes 4 bytes and the name at most 251, which with the end byte fills the 256
  // exactly.
  std::snprintf(path, sizeof path, "HST:%.251s", name ? name : "");
  g_library.set_volume(h, (g_System.state_a & kStreamPacing) ? kStartPaced : kStartPlain);
  AdxtUnimplemented321(h);  // the library's start by file name
  g_player.starting[channel] = 1;
  g_player.frames[channel] = 0;
  return 0;
}

namespace {
// Leaves the pause switch alone, so a channel paused before a start stays marked as paused.
int32_t stop_channel(uint32_t channel) {
  AdxtHandle* h = handle_of(channel);
  if (h == nullptr) return -1;
  g_player.file[channel] = kStreamNoFile;
  g_library.stop(h);
  g_player.starting[channel] = 1;
  g_player.frames[channel] = 0;
  return 0;
}
}  // namespace

// The byte cast turns -1 into 255, which has no handle, so nothing is stopped.
void stream_stop(int32_t channel) { stop_channel(uint32_t(uint8_t(channel))); }

void stream_stop_all() {
  for (uint32_t c = 0; c < kChannels; ++c) {
    stop_channel(c);
    g_player.paused[c] = 0;
    if (AdxtHandle* h = handle_of(c)) g_library.pause(h, 0);
  }
}

int32_t stream_set_volume(uint32_t channel, int32_t volume) {
  AdxtHandle* h = handle_of(channel);
  if (h == nullptr) return -1;
  g_library.set_volume(h, volume);
  return 0;
}

void stream_set_pan(uint32_t channel, int32_t pan) {
  AdxtHandle* h = handle_of(channel);
  if (h == nullptr) return;
  AdxtUnimplemented518(h, pan >> 3);
  AdxtUnimplemented518(h, pan >> 3);
}

void stream_pause(uint32_t channel, int32_t on) {
  if (channel >= kChannels) return;
  g_player.paused[channel] = uint8_t(on);
  if (AdxtHandle* h = handle_of(channel)) g_library.pause(h, on);
}

bool stream_is_playing(int32_t channel) {
  const auto c = uint32_t(uint8_t(channel));
  if (c >= kChannels || streams_off()) return true;
  AdxtHandle* h = handle_of(c);
  if (h == nullptr) return false;
  const int32_t s = g_library.status(h);
  return s == kStatPlaying || s == kStatPlayingToo;
}

bool stream_is_ready(int32_t channel) {
  if (streams_off()) return true;
  AdxtHandle* h = handle_of(uint32_t(uint8_t(channel)));
  if (h == nullptr || !stream_none_starting()) return false;
  return g_library.ready(h) != 0;
}

bool stream_none_starting() {
  for (uint32_t c = 0; c < kChannels; ++c) {
    AdxtHandle* h = handle_of(c);
    // Only status 3 can hold things up; a channel without a handle, or in another state, does not
    // count.
    if (h != nullptr && g_library.status(h) == kStatPlaying && g_player.starting[c]) return false;
  }
  return true;
}

void stream_set_output_mode(uint8_t mode) { AdxtUnimplemented1492(mode); }

void stream_poll() {
  for (uint32_t c = 0; c < kChannels; ++c) {
    AdxtHandle* h = handle_of(c);
    if (h == nullptr) continue;
    const int32_t s = g_library.status(h);
    if (s == kStatEnded) {
      g_player.file[c] = kStreamNoFile;
      g_library.stop(h);
      g_player.starting[c] = 1;
      g_player.frames[c] = 0;
    } else if (s == kStatPlaying) {
      if (streams_off()) {
        // Turning streams off while one is at status 3 takes effect here, at the next poll.
        stop_channel(c);
      } else if (g_player.starting[c]) {
        if (g_library.buffer_safe(h)) g_player.starting[c] = 0;
        // The count rises before the test, so time alone clears the mark on the 61st poll,
        // whatever the buffer holds.
        if (++g_player.frames[c] > kReadyFrames) g_player.starting[c] = 0;
        if (float(g_library.buffered_sectors(h)) * kPerSector > kReadyShare) g_player.starting[c] = 0;
      }
    }
  }
}
