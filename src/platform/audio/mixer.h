#pragma once
// Inside the audio layer: the mixer state that the device, its buffers and the SDL callback
// share. Lock order: Mixer::mutex, then a Voice's mutex, then its SampleMemory's mutex.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_types.h"

namespace audio::detail {

// The bytes that a buffer and its duplicates share.
struct SampleMemory {
  std::mutex mutex;
  std::vector<uint8_t> bytes;
  WaveFormat format;
  uint8_t silence = 0;  // 128 for 8-bit data
};

// One secondary buffer's play state.
struct Voice {
  std::mutex mutex;
  std::shared_ptr<SampleMemory> memory;  // set at creation, never changed
  uint32_t flags = 0;
  uint32_t bytes = 0;
  uint32_t frames = 0;
  uint16_t block = 0;
  uint32_t own_rate = 0;

  // Guarded by mutex.
  uint64_t position = 0;  // frames, 32.32 fixed point
  bool playing = false;
  bool looping = false;
  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;     // 0: own_rate
  int32_t gain_left = 65536;  // Q16, from volume and pan
  int32_t gain_right = 65536;
  bool lost = false;
  uint32_t refused_restores = 0;
  bool locked = false;
  uint32_t lock_offset = 0;
  uint32_t lock_bytes1 = 0;
  uint32_t lock_bytes2 = 0;
  std::vector<uint8_t> staging;
  std::vector<PositionNotify> notifies;  // sorted by offset

  uint32_t rate() const { return frequency != 0 ? frequency : own_rate; }
};

// Q16 gain of an attenuation in hundredths of a decibel; 0 at kVolumeMin or below.
int32_t gain_q16(int32_t hundredths_db);
// Sets gain_left and gain_right from volume and pan.
void update_gains(Voice& voice);

struct Mixer {
  explicit Mixer(uint32_t rate, uint32_t period);

  // Mixes frames into out (interleaved stereo), in periods: cursors move, one-shots end and the
  // notification events are set as each period plays.
  void mix(int16_t* out, uint32_t frames);
  void add(const std::shared_ptr<Voice>& voice);
  void remove(const Voice* voice);

  std::mutex mutex;
  std::atomic<uint32_t> rate;  // written under mutex; the buffers read it under their own lock
  const uint32_t period;
  std::vector<std::shared_ptr<Voice>> voices;
  std::vector<int32_t> accumulator;  // period x 2
  std::vector<os::Event*> due;       // events of the period being mixed

 private:
  void mix_voice(Voice& voice, int32_t* acc, uint32_t frames);
};

}  // namespace audio::detail
