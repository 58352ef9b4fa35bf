#pragma once
// The framework's sounds over the audio layer: a manager that owns the device and makes sounds
// from wave sources, sounds of whole samples in one or more buffers, and streaming sounds that
// refill one buffer piece by piece at each position notification.
//
// Threads: ShellStreamingSound::Refill runs on the sound device's notify thread under the
// device lock; everything else on the game thread. The classes hold no lock of their own.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/device.h"
#include "shell/framework_core.h"
#include "shell/wave_source.h"

struct SDL_Window;
namespace os {
class Event;
}

class ShellSound {
 public:
  // Takes the buffers (count of them, at least 1) and the wave source (may be null). Without a
  // source sound, buffer 0 is loaded from the start of the source.
  ShellSound(std::unique_ptr<audio::Buffer>* buffers, uint32_t buffer_bytes, uint32_t count,
             WaveSource* source, uint32_t creation_flags, ShellSound* source_sound);
  virtual ~ShellSound();
  ShellSound(const ShellSound&) = delete;
  ShellSound& operator=(const ShellSound&) = delete;

  // Restores a lost buffer, waiting in 10 ms steps while the restore is refused. S_FALSE when it
  // was not lost; *restored (when given) says whether it was.
  HRESULT RecoverBuffer(audio::Buffer* buffer, bool* restored);
  // Fills the whole buffer from the start of the wave source; the rest is silence, or with
  // repeat the source again from its loop start.
  HRESULT LoadBuffer(audio::Buffer* buffer, bool repeat);
  // The first buffer not playing, else a random one; null without buffers.
  audio::Buffer* PickBuffer();
  audio::Buffer* BufferAt(uint32_t index);
  // Plays a picked buffer with the volume, frequency (-1: unchanged) and pan that the creation
  // flags allow.
  HRESULT Play(uint32_t priority, uint32_t play_flags, int32_t volume, int32_t frequency,
               int32_t pan);
  HRESULT Stop();
  HRESULT Rewind();
  bool IsPlaying();
  // Time played: the bytes counted at the refills and the distance the play cursor has gone
  // since, in seconds of the source's format.
  HRESULT PlayedSeconds(float* seconds);

  WaveSource* wave_source() const { return source_.get(); }
  uint32_t buffer_bytes() const { return buffer_bytes_; }
  uint32_t buffer_count() const { return uint32_t(buffers_.size()); }
  uint32_t creation_flags() const { return creation_flags_; }
  ShellSound* source_sound() const { return source_sound_; }
  uint64_t bytes_played() const { return bytes_played_; }

 protected:
  // The silence value of the source's samples.
  uint8_t SilenceValue() const;

  std::vector<std::unique_ptr<audio::Buffer>> buffers_;
  uint32_t buffer_bytes_;
  std::unique_ptr<WaveSource> source_;
  uint32_t creation_flags_;
  ShellSound* source_sound_;
  uint32_t last_play_position_ = 0;
  // 64 bits: a stream's clock must not wrap within any session.
  uint64_t bytes_played_ = 0;
};

class ShellStreamingSound : public ShellSound {
 public:
  ShellStreamingSound(std::unique_ptr<audio::Buffer> buffer, uint32_t buffer_bytes,
                      WaveSource* source, uint32_t notify_bytes, uint32_t creation_flags);

  // Refills the piece at the next write offset, once the play cursor has left it. E_FAIL, with
  // nothing changed, while the piece lies between the play and the write cursor.
  HRESULT Refill(bool looping);

  uint32_t notify_bytes() const { return notify_bytes_; }
  uint32_t next_write_offset() const { return next_write_offset_; }
  bool end_of_data() const { return end_of_data_; }

 private:
  uint32_t notify_bytes_;
  uint32_t next_write_offset_ = 0;
  bool end_of_data_ = false;
};

class ShellSoundManager {
 public:
  ShellSoundManager() = default;
  ~ShellSoundManager();
  ShellSoundManager(const ShellSoundManager&) = delete;
  ShellSoundManager& operator=(const ShellSoundManager&) = delete;

  HRESULT Init(SDL_Window* window, uint32_t cooperative_level);
  HRESULT SetPrimaryFormat(uint16_t channels, uint32_t samples_per_sec, uint16_t bits_per_sample);
  // On success the sound owns the source; on a failure after the arguments were accepted the
  // source is deleted.
  HRESULT CreateSound(ShellSound** out, WaveSource* source, uint32_t creation_flags,
                      const audio::Guid* algorithm_3d, uint32_t count);
  // Buffers sharing the source sound's sample memory; nothing is loaded.
  HRESULT DuplicateSound(ShellSound** out, ShellSound* source_sound, uint32_t creation_flags,
                         const audio::Guid* algorithm_3d, uint32_t count);
  // A buffer of notify_count pieces of notify_bytes whose event is set as the play cursor
  // passes the last byte of each piece. On success the sound owns the source; on failure it
  // stays the caller's.
  HRESULT CreateStreamingSound(ShellStreamingSound** out, WaveSource* source,
                               uint32_t creation_flags, const audio::Guid* algorithm_3d,
                               uint32_t notify_count, uint32_t notify_bytes, os::Event* event);

  audio::Device* device() const { return device_.get(); }

 private:
  std::unique_ptr<audio::Device> device_;
};
