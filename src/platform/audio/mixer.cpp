/*
 * Sums the playing voices into 16-bit stereo, one period at a time. mix() clears a 32-bit
 * accumulator, lets mix_voice() resample each voice into it and move its cursor, clamps the sums
 * into the caller's samples, then sets the notification events gathered in due. All mixes share
 * the accumulator and due, so mix() holds Mixer::mutex throughout, and add() and remove() wait for
 * a mix under way. update_gains() prepares the two factors the inner loop multiplies by.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/event.h"

namespace audio::detail {

int32_t gain_q16(int32_t hundredths_db) {
  if (hundredths_db <= kVolumeMin) return 0;
  if (hundredths_db >= 0) return 65536;
  // The divisor is 2000 because the input is hundredths of a decibel and the gain scales
  // amplitude: -600 gives 10^-0.3, which is 32846 in Q16.
  return int32_t(std::lround(65536.0 * std::pow(10.0, hundredths_db / 2000.0)));
}

void update_gains(Voice& voice) {
  // The far channel loses |pan| hundredths of a decibel on top of the volume.
  int32_t left = voice.volume - std::max(voice.pan, 0);
  int32_t right = voice.volume + std::min(voice.pan, 0);
  voice.gain_left = gain_q16(left);
  voice.gain_right = gain_q16(right);
}

Mixer::Mixer(uint32_t rate_, uint32_t period_)
    : rate(rate_), period(period_), accumulator(size_t(period_) * 2) {
  // Room for 256 events up front, so that usual periods push into due without allocating; clear()
  // keeps the capacity.
  due.reserve(256);
}

void Mixer::add(const std::shared_ptr<Voice>& voice) {
  std::lock_guard lock(mutex);
  voices.push_back(voice);
}

// Once this returns, no mix uses the voice or sets its events, because mix() keeps the mutex until
// the events are set. A voice that is not listed is ignored.
void Mixer::remove(const Voice* voice) {
  std::lock_guard lock(mutex);
  auto it = std::find_if(voices.begin(), voices.end(),
                         [voice](const std::shared_ptr<Voice>& v) { return v.get() == voice; });
  if (it != voices.end()) voices.erase(it);
}

void Mixer::mix(int16_t* out, uint32_t frames) {
  std::lock_guard lock(mutex);
  while (frames > 0) {
    // The accumulator holds one period, so a longer request is split: with a period of 441, 1000
    // frames are mixed as 441, 441 and 118.
    uint32_t n = std::min(frames, period);
    int32_t* acc = accumulator.data();
    std::fill(acc, acc + size_t(n) * 2, 0);
    due.clear();
    for (const auto& voice : voices) mix_voice(*voice, acc, n);
    for (uint32_t i = 0; i < n * 2; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
    // Set after the period is summed, so a refill woken here sees the cursors already moved.
    for (os::Event* event : due) event->set();
    out += size_t(n) * 2;
    frames -= n;
  }
}

namespace {

inline int32_t sample_at(const uint8_t* data, uint32_t frame, uint32_t channel, uint16_t block,
                         bool eight_bit) {
  const uint8_t* p = data + size_t(frame) * block;
  // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
  if (eight_bit) return (int32_t(p[channel]) - 128) << 8;
  const uint8_t* s = p + channel * 2;
  return int16_t(uint16_t(s[0] | (s[1] << 8)));
}

}  // namespace

void Mixer::mix_voice(Voice& voice, int32_t* acc, uint32_t n) {
  std::lock_guard voice_lock(voice.mutex);
  if (!voice.playing || voice.frames == 0) return;
  // Source frames per output frame in 32.32 fixed point: a 22050 voice in a 44100 mix steps by
  // 0x80000000, half a frame.
  const uint64_t step = (uint64_t(voice.rate()) << 32) / rate.load(std::memory_order_relaxed);
  const uint64_t end = uint64_t(voice.frames) << 32;
  const uint64_t start = voice.position;
  uint64_t pos = start;
  uint64_t advanced = 0;  // whole frames the cursor moved, across wraps
  bool ended = false;
  {
    SampleMemory& mem = *voice.memory;
    std::lock_guard memory_lock(mem.mutex);
    const uint8_t* data = mem.bytes.data();
    const bool eight_bit = mem.format.bits_per_sample == 8;
    const bool stereo = mem.format.channels == 2;
    const int32_t gl = voice.gain_left;
    const int32_t gr = voice.gain_right;
    const uint16_t block = voice.block;
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t f = uint32_t(pos >> 32);
      uint32_t next = f + 1;
      // The last frame blends towards frame 0 when looping; a one-shot holds its last frame
      // instead of reading past the data.
      if (next >= voice.frames) next = voice.looping ? 0 : f;
      int64_t frac = int64_t(pos & 0xffffffffu);
      int32_t l0 = sample_at(data, f, 0, block, eight_bit);
      int32_t l1 = sample_at(data, next, 0, block, eight_bit);
      int32_t left = l0 + int32_t(((l1 - l0) * frac) >> 32);
      int32_t right = left;
      if (stereo) {
        int32_t r0 = sample_at(data, f, 1, block, eight_bit);
        int32_t r1 = sample_at(data, next, 1, block, eight_bit);
        right = r0 + int32_t(((r1 - r0) * frac) >> 32);
      }
      acc[2 * i] += int32_t((int64_t(left) * gl) >> 16);
      acc[2 * i + 1] += int32_t((int64_t(right) * gr) >> 16);
      uint64_t before = pos >> 32;
      pos += step;
      advanced += (pos >> 32) - before;
      if (pos >= end) {
        if (voice.looping) {
          // A remainder rather than one subtraction, since a single step can pass the end of a
          // very short buffer more than once.
          pos %= end;
        } else {
          ended = true;
          break;
        }
      }
    }
  }
  const uint32_t first = uint32_t(start >> 32);
  if (ended) {
    // The last step may overshoot. From frame 98 of 100 a step of 3 counts 3 frames, but only 2
    // were left to play.
    advanced = voice.frames - first;
    voice.playing = false;
    voice.looping = false;
    pos = 0;
  }
  voice.position = pos;

  // Notifications of the bytes that played: [first byte, first byte + played) around the buffer.
  if (voice.notifies.empty() || advanced == 0) return;
  const uint64_t from = uint64_t(first) * voice.block;
  const uint64_t played = advanced * voice.block;
  const auto& list = voice.notifies;
  // The whole buffer was passed, so each entry fires once, starting with the first at or after the
  // cursor. The search relies on the list being sorted by offset.
  if (played >= voice.bytes) {
    auto split = std::lower_bound(list.begin(), list.end(), from,
                                  [](const PositionNotify& p, uint64_t o) { return p.offset < o; });
    for (auto it = split; it != list.end(); ++it) due.push_back(it->event);
    for (auto it = list.begin(); it != split; ++it) due.push_back(it->event);
    return;
  }
  // In a 1000-byte buffer, 200 bytes from 900 give to = 1100: offsets 900 to 999 fire first, then
  // those below 100.
  const uint64_t to = from + played;  // exclusive, may pass the end once
  for (const auto& p : list)
    if (p.offset >= from && p.offset < to) due.push_back(p.event);
  if (to > voice.bytes)
    for (const auto& p : list)
      if (p.offset < to - voice.bytes) due.push_back(p.event);
}

}  // namespace audio::detail
