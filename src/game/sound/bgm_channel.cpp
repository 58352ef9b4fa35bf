// The music channels' command records and their per-frame service over the stream player.
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/sound/stream_channel.h"

namespace {

// Requests are written into a channel's flags word and carried out later. bgm_request_on stores
// command or fade bits beside the state bits, and bgm_service turns them into stream calls for
// both channels, using the channel index as the stream number. A command runs before the fade, so
// the fade sees the state the command has just left. Commands last one service, while a fade moves
// the volume one step per service until it ends.
constexpr uint16_t kState = 0x000f, kPlaying = 0x1, kPaused = 0x2, kFloorStart = 0x10;
constexpr uint16_t kStart = 0x100, kStop = 0x200, kPauseResume = 0x400, kStartPaused = 0x800;
constexpr uint16_t kCommands = 0x0f00;
constexpr uint16_t kFadeIn = 0x1000, kFadeOut = 0x2000, kFloorFadeIn = 0x4000, kFadeOutStop = 0x8000;
constexpr uint16_t kFades = 0xf000;
constexpr int16_t kFull = 0, kFloor = -500, kSilent = -999, kStep = 5;
constexpr int32_t kKeepVolume = 1;

// Silences only what the stream is sent; c.volume keeps its value, so fades go on counting with
// the music option off.
int32_t heard(const SoundManager& m, const BgmChannel& c) {
  return m.music_option ? c.volume : kSilent;
}

void command(SoundManager& m, uint32_t n) {
  BgmChannel& c = m.channels[n];
  const uint16_t f = c.flags;
  // The order ranks the commands: a start wins over a stop, and line ends clear all four bits, so
  // a lower-ranked one set with it is dropped.
  if (f & kStart) {
    stream_start_afs(n, c.file);
    stream_set_volume(n, heard(m, c));
    c.flags = uint16_t((c.flags & ~kState) | kPlaying);
  } else if (f & kStop) {
    if (c.flags & kState) {
      stream_stop(int32_t(n));
      stream_set_volume(n, kSilent);
    }
    c.flags &= uint16_t(~kState);
  } else if (f & kPauseResume) {
    if (c.flags & kPaused) {
      stream_pause(n, 0);
      stream_set_volume(n, heard(m, c));
      c.flags = uint16_t((c.flags & ~kState) | kPlaying);
    } else {
      stream_pause(n, 1);
      c.flags |= kPaused;
    }
  } else if (f & kStartPaused) {
    stream_pause(n, 1);
    stream_start_afs(n, c.file);
    // This system's stream library starts a stream playing whatever its pause switch says.
    stream_pause(n, 1);
    stream_set_volume(n, heard(m, c));
    // With kPaused set, the next kPauseResume takes the resume branch and marks the channel
    // playing.
    c.flags |= kPaused;
  }
  c.flags &= uint16_t(~kCommands);
}

void fade(SoundManager& m, uint32_t n) {
  BgmChannel& c = m.channels[n];
  const uint16_t f = c.flags;
  auto end = [&] { c.flags &= uint16_t(~kFades); };
  if (f & kFadeIn) {
    if (!(c.flags & kState)) return end();
    c.volume = int16_t(c.volume + kStep);
    // From -500, the 100th step reaches 0 and the 101st gives 5, which is clamped to 0 and ends
    // the fade.
    if (c.volume > kFull) {
      c.volume = kFull;
      end();
    }
    stream_set_volume(n, heard(m, c));
  } else if (f & kFadeOut) {
    if (!(c.flags & kState)) return end();
    c.volume = int16_t(c.volume - kStep);
    if (c.volume < kFloor) {
      c.volume = kSilent;
      end();
    }
    stream_set_volume(n, heard(m, c));
  } else if (f & kFloorFadeIn) {
    c.volume = kFloor;
    stream_start_afs(n, c.file);
    stream_set_volume(n, heard(m, c));
    // Replaces the whole word, so the start happens once and the next service begins the rise from
    // kFloor.
    c.flags = kFadeIn | kPlaying | kFloorStart;
  } else if (f & kFadeOutStop) {
    if (!(c.flags & kState)) return end();
    c.volume = int16_t(c.volume - kStep);
    if (c.volume < kFloor) {
      end();
      // The command for this service has already run, so the stop is carried out by the next one.
      c.flags |= kStop;
    }
    stream_set_volume(n, heard(m, c));
  }
}

}  // namespace

void bgm_request_on(uint32_t channel, uint32_t flags, int32_t volume, int32_t file) {
  BgmChannel& c = sound_manager().channels[channel & 1];
  // Keeps only the state bits: a new request cancels a command not yet serviced and a fade under
  // way.
  c.flags = uint16_t((c.flags & kState) | flags);
  if (volume != kKeepVolume) c.volume = int16_t(volume);
  if (file != -1) c.file = file;
  c.counter = 0;
}

void bgm_service() {
  SoundManager& m = sound_manager();
  for (uint32_t n = 0; n < 2; ++n) {
    command(m, n);
    fade(m, n);
  }
}

void bgm_channel_update() { bgm_service(); }

void bgm_volume_restore() {
  const SoundManager& m = sound_manager();
  for (uint32_t n = 0; n < 2; ++n) stream_set_volume(n, m.channels[n].volume);
}

// The stored volumes stay untouched, so bgm_volume_restore can send them again.
void bgm_mute_all() {
  for (uint32_t n = 0; n < 2; ++n) stream_set_volume(n, kSilent);
}
