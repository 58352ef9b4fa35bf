/*
 * Implements the audio device and its buffers on top of one software mixer, which SDL's callback
 * thread drains or which the caller drains through render. The device, its buffers and the mixer's
 * owner are tied by a shared Core, so a buffer can outlive the device that created it. Each
 * secondary buffer wraps one Voice registered with the mixer; duplicates have separate voices over
 * the same sample memory. Caller threads change a voice under its own mutex, and sample bytes
 * under the memory's mutex, taken second. The primary buffer holds no samples and serves to change
 * the output rate.
 */
#include "platform/audio/device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/audio/mixer.h"

namespace audio {

namespace {

using detail::Mixer;
using detail::SampleMemory;
using detail::Voice;

constexpr uint32_t kDefaultRate = 44100;
constexpr uint32_t kPeriodFrames = 512;

// Read once per create_device call that names no output; a device keeps the output it was made
// with, so a later change affects new devices only.
std::atomic<Output> g_default_output{Output::Sdl};

// Accepting a format also guarantees a block_align of at least 1, which the size checks and frame
// divisions rely on. 16-bit stereo must give 2 x 16 / 8 = 4. The average byte rate and extra size
// are not checked.
bool valid_pcm(const WaveFormat& f) {
  return f.format_tag == kFormatPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bits_per_sample == 8 || f.bits_per_sample == 16) &&
         f.block_align == f.channels * f.bits_per_sample / 8 &&
         f.samples_per_sec >= kFrequencyMin && f.samples_per_sec <= kFrequencyMax;
}

// The mixer, and the SDL device that pulls from it when there is one.
struct Core {
  explicit Core(Output o) : output(o), mixer(kDefaultRate, kPeriodFrames) {}
  ~Core() { close(); }

  static void callback(void* user, Uint8* stream, int len) {
    auto* core = static_cast<Core*>(user);
    // A frame is two 16-bit samples, 4 bytes, so a 2048-byte request is 512 frames.
    core->mixer.mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
  }

  HResult open(uint32_t rate) {
    SDL_AudioSpec want{};
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = uint16_t(mixer.period);
    want.callback = &Core::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return kNoDriver;
    // SDL opens a device paused; without this the callback would never run.
    SDL_PauseAudioDevice(device, 0);
    return kOk;
  }

  // Can be called repeatedly: 0 means no device, so the destructor does nothing after an earlier
  // close.
  void close() {
    if (device != 0) SDL_CloseAudioDevice(device);  // waits for a running callback
    device = 0;
  }

  // With pull output only the number changes. With SDL the device has to be reopened, since its
  // rate is fixed when it is opened.
  HResult set_rate(uint32_t rate) {
    if (output == Output::Pull) {
      std::lock_guard lock(mixer.mutex);
      mixer.rate = rate;
      return kOk;
    }
    std::lock_guard reopen(reopen_mutex);
    // Must come before taking mixer.mutex: closing waits for a running callback, and a callback
    // that needed that mutex could then never finish.
    close();
    {
      std::lock_guard lock(mixer.mutex);
      mixer.rate = rate;
    }
    return open(rate);
  }

  const Output output;
  Mixer mixer;
  // Guards device and keeps a close and reopen in one piece against another rate change or the
  // device's destructor. Where both are needed, it is taken before mixer.mutex.
  std::mutex reopen_mutex;
  SDL_AudioDeviceID device = 0;
};

// Shares ownership of the voice, so it stays usable after the buffer that handed it out is gone.
class NotifyImpl final : public Notify {
 public:
  explicit NotifyImpl(std::shared_ptr<Voice> voice) : voice_(std::move(voice)) {}

  // Replaces the whole list, and a count of 0 clears it. One bad entry refuses the call and leaves
  // the old list in place.
  HResult set_notification_positions(uint32_t count, const PositionNotify* positions) override {
    if (count > 0 && positions == nullptr) return kInvalidParam;
    std::vector<PositionNotify> list(positions, positions + count);
    for (const auto& p : list)
      if (p.offset >= voice_->bytes || p.event == nullptr) return kInvalidParam;
    // Entries end up in ascending offset order; those with equal offsets keep the caller's order.
    std::stable_sort(
        list.begin(), list.end(),
        [](const PositionNotify& a, const PositionNotify& b) { return a.offset < b.offset; });
    std::lock_guard lock(voice_->mutex);
    // The list cannot change under a playing voice, so callers have to stop the buffer first.
    if (voice_->playing) return kInvalidCall;
    voice_->notifies = std::move(list);
    return kOk;
  }

 private:
  std::shared_ptr<Voice> voice_;
};

class SecondaryBuffer final : public Buffer {
 public:
  SecondaryBuffer(std::shared_ptr<Core> core, std::shared_ptr<Voice> voice)
      : core_(std::move(core)), voice_(std::move(voice)) {
    // The voice must be completely filled in by now, as the mixer may be running on another
    // thread.
    core_->mixer.add(voice_);
  }
  // Works even after the device is destroyed, because core_ keeps the mixer alive.
  ~SecondaryBuffer() override { core_->mixer.remove(voice_.get()); }

  const std::shared_ptr<Voice>& voice() const { return voice_; }

  HResult get_format(WaveFormat* out) const override {
    if (out == nullptr) return kInvalidParam;
    *out = voice_->memory->format;  // fixed at creation
    return kOk;
  }
  HResult set_format(const WaveFormat&) override { return kInvalidCall; }
  uint32_t buffer_bytes() const override { return voice_->bytes; }
  uint32_t creation_flags() const override { return voice_->flags; }

  // Hands out a staging copy instead of the sample memory, so no mutex stays held while the caller
  // writes, and the new bytes reach the memory only in unlock. One lock at a time per voice.
  HResult lock(uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2,
               uint32_t* bytes2, uint32_t flags) override {
    if (ptr1 == nullptr || bytes1 == nullptr) return kInvalidParam;
    Voice& v = *voice_;
    std::lock_guard lock(v.mutex);
    if (v.lost) return kBufferLost;
    if (v.locked) return kInvalidCall;
    if (flags & kLockFromWriteCursor) offset = write_cursor(v);
    if (flags & kLockEntireBuffer) bytes = v.bytes;
    if (offset >= v.bytes || bytes == 0 || bytes > v.bytes) return kInvalidParam;
    // A range past the end wraps to the start. In a 1000-byte buffer, offset 900 with 300 bytes
    // gives first = 100 and second = 200, the second part beginning at byte 0.
    uint32_t first = std::min(bytes, v.bytes - offset);
    uint32_t second = bytes - first;
    // A wrapping range is refused, before anything is locked, if the caller gave no place for its
    // second part.
    if (second > 0 && (ptr2 == nullptr || bytes2 == nullptr)) return kInvalidParam;
    v.staging.resize(v.bytes);  // grows once; later locks allocate nothing
    {
      std::lock_guard memory_lock(v.memory->mutex);
      const uint8_t* src = v.memory->bytes.data();
      // Copying the present samples in means bytes the caller leaves untouched are written back as
      // they were at the time of the lock.
      std::memcpy(v.staging.data(), src + offset, first);
      std::memcpy(v.staging.data() + first, src, second);
    }
    v.locked = true;
    v.lock_offset = offset;
    v.lock_bytes1 = first;
    v.lock_bytes2 = second;
    *ptr1 = v.staging.data();
    *bytes1 = first;
    if (ptr2 != nullptr) *ptr2 = second > 0 ? v.staging.data() + first : nullptr;
    if (bytes2 != nullptr) *bytes2 = second;
    return kOk;
  }

  // Takes back the pointers lock gave, with counts no larger than it gave; smaller counts write
  // only that much. A refused call leaves the buffer locked, so it can be repeated with correct
  // arguments.
  HResult unlock(void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) override {
    Voice& v = *voice_;
    std::lock_guard lock(v.mutex);
    if (!v.locked) return kInvalidCall;
    uint8_t* staging = v.staging.data();
    if (ptr1 != staging || bytes1 > v.lock_bytes1 ||
        (ptr2 != nullptr && (ptr2 != staging + v.lock_bytes1 || bytes2 > v.lock_bytes2)) ||
        (ptr2 == nullptr && bytes2 != 0))
      return kInvalidParam;
    {
      std::lock_guard memory_lock(v.memory->mutex);
      uint8_t* dst = v.memory->bytes.data();
      std::memcpy(dst + v.lock_offset, staging, bytes1);
      // The second part lies directly after the first in staging but belongs at the start of the
      // buffer.
      if (ptr2 != nullptr) std::memcpy(dst, staging + v.lock_bytes1, bytes2);
    }
    v.locked = false;
    return kOk;
  }

  // Continues from the current position, which neither play nor stop resets. On a voice already
  // playing it only updates the looping flag.
  HResult play(uint32_t reserved, uint32_t, uint32_t flags) override {
    if (reserved != 0) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    if (voice_->lost) return kBufferLost;
    voice_->looping = (flags & kPlayLooping) != 0;
    voice_->playing = true;
    return kOk;
  }

  HResult stop() override {
    std::lock_guard lock(voice_->mutex);
    voice_->playing = false;
    return kOk;
  }

  HResult set_current_position(uint32_t offset) override {
    std::lock_guard lock(voice_->mutex);
    if (offset >= voice_->bytes) return kInvalidParam;
    // The position keeps whole frames in the upper 32 bits and the fraction in the lower. An
    // offset inside a frame rounds down: 10 with 4-byte blocks becomes frame 2, which reads back
    // as byte 8.
    voice_->position = uint64_t(offset / voice_->block) << 32;
    return kOk;
  }

  HResult get_current_position(uint32_t* play, uint32_t* write) override {
    std::lock_guard lock(voice_->mutex);
    if (play != nullptr) *play = play_cursor(*voice_);
    if (write != nullptr) *write = write_cursor(*voice_);
    return kOk;
  }

  HResult get_status(uint32_t* out) override {
    if (out == nullptr) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    uint32_t s = 0;
    if (voice_->playing) s |= status::kPlaying;
    // The looping flag survives a stop, so it is reported only together with playing.
    if (voice_->playing && voice_->looping) s |= status::kLooping;
    if (voice_->lost) s |= status::kBufferLost;
    *out = s;
    return kOk;
  }

  // Clears the lost state but brings back neither the samples, which mark_lost silenced, nor
  // playback. After mark_lost(2), two calls return kBufferLost and the third succeeds.
  HResult restore() override {
    std::lock_guard lock(voice_->mutex);
    if (!voice_->lost) return kOk;
    if (voice_->refused_restores > 0) {
      --voice_->refused_restores;
      return kBufferLost;
    }
    voice_->lost = false;
    return kOk;
  }

  HResult set_volume(int32_t volume) override {
    if (!(voice_->flags & caps::kCtrlVolume)) return kControlUnavail;
    if (volume < kVolumeMin || volume > kVolumeMax) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    voice_->volume = volume;
    // The gains are derived from the volume and pan, so they are recomputed under the same lock
    // that changes either.
    detail::update_gains(*voice_);
    return kOk;
  }
  HResult get_volume(int32_t* out) override {
    if (!(voice_->flags & caps::kCtrlVolume)) return kControlUnavail;
    if (out == nullptr) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    *out = voice_->volume;
    return kOk;
  }
  HResult set_pan(int32_t pan) override {
    if (!(voice_->flags & caps::kCtrlPan)) return kControlUnavail;
    if (pan < kPanLeft || pan > kPanRight) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    voice_->pan = pan;
    detail::update_gains(*voice_);
    return kOk;
  }
  HResult get_pan(int32_t* out) override {
    if (!(voice_->flags & caps::kCtrlPan)) return kControlUnavail;
    if (out == nullptr) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    *out = voice_->pan;
    return kOk;
  }
  HResult set_frequency(uint32_t frequency) override {
    if (!(voice_->flags & caps::kCtrlFrequency)) return kControlUnavail;
    if (frequency != kFrequencyOriginal && (frequency < kFrequencyMin || frequency > kFrequencyMax))
      return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    voice_->frequency = frequency;
    return kOk;
  }
  HResult get_frequency(uint32_t* out) override {
    if (!(voice_->flags & caps::kCtrlFrequency)) return kControlUnavail;
    if (out == nullptr) return kInvalidParam;
    std::lock_guard lock(voice_->mutex);
    *out = voice_->rate();
    return kOk;
  }

  HResult query_notify(std::unique_ptr<Notify>* out) override {
    if (out == nullptr) return kInvalidParam;
    // Emptied first, so a failed call never leaves an old object in the caller's pointer.
    out->reset();
    if (!(voice_->flags & caps::kCtrlPositionNotify)) return kNoInterface;
    auto* notify = new (std::nothrow) NotifyImpl(voice_);
    if (notify == nullptr) return kOutOfMemory;
    out->reset(notify);
    return kOk;
  }

  void mark_lost(uint32_t refused_restores) override {
    std::lock_guard lock(voice_->mutex);
    voice_->playing = false;
    voice_->lost = true;
    voice_->refused_restores = refused_restores;
    SampleMemory& mem = *voice_->memory;
    std::lock_guard memory_lock(mem.mutex);
    // Duplicates share this memory, so they fall silent too, though only this voice is marked
    // lost.
    std::fill(mem.bytes.begin(), mem.bytes.end(), mem.silence);
  }

 private:
  static uint32_t play_cursor(const Voice& v) { return uint32_t(v.position >> 32) * v.block; }

  // Under v.mutex: one output period ahead of the play cursor while playing, at it when stopped.
  uint32_t write_cursor(const Voice& v) const {
    uint32_t play = play_cursor(v);
    if (!v.playing) return play;
    uint32_t out_rate = core_->mixer.rate.load();
    // Output frames converted to the voice's own rate, rounded up. With a period of 512, a 48000
    // Hz voice on 44100 Hz output gives 557.3, so 558 frames, or 2232 bytes at 4 per frame.
    uint64_t lead = (uint64_t(core_->mixer.period) * v.rate() + out_rate - 1) / out_rate;
    uint64_t write = play + lead * v.block;
    // Without looping the cursor stops at the buffer's end and may equal v.bytes, an offset that
    // lock refuses; with looping it wraps, so 1100 in 1000 bytes becomes 100.
    if (!v.looping) return uint32_t(std::min<uint64_t>(write, v.bytes));
    return uint32_t(write % v.bytes);
  }

  std::shared_ptr<Core> core_;
  std::shared_ptr<Voice> voice_;
};

class PrimaryBuffer final : public Buffer {
 public:
  explicit PrimaryBuffer(std::shared_ptr<Core> core) : core_(std::move(core)) {
    format_.channels = 2;
    format_.bits_per_sample = 16;
    format_.block_align = 4;
    {
      std::lock_guard lock(core_->mixer.mutex);
      format_.samples_per_sec = core_->mixer.rate;
    }
    format_.avg_bytes_per_sec = format_.samples_per_sec * 4;
  }

  HResult get_format(WaveFormat* out) const override {
    if (out == nullptr) return kInvalidParam;
    *out = format_;
    return kOk;
  }
  // The mix follows the rate; it stays 2 channels of 16 bits, which is what every caller sets.
  HResult set_format(const WaveFormat& format) override {
    if (!valid_pcm(format)) return kInvalidParam;
    HResult r = core_->set_rate(format.samples_per_sec);
    if (failed(r)) return r;
    // Stored only once the rate change has succeeded, so get_format keeps reporting the former
    // format after a failure.
    format_ = format;
    return kOk;
  }
  uint32_t buffer_bytes() const override { return 0; }
  uint32_t creation_flags() const override { return caps::kPrimaryBuffer; }
  HResult lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override {
    return kInvalidCall;
  }
  HResult unlock(void*, uint32_t, void*, uint32_t) override { return kInvalidCall; }
  HResult play(uint32_t, uint32_t, uint32_t) override { return kOk; }  // the mix always runs
  HResult stop() override { return kOk; }
  HResult set_current_position(uint32_t) override { return kInvalidCall; }
  HResult get_current_position(uint32_t*, uint32_t*) override { return kInvalidCall; }
  HResult get_status(uint32_t* out) override {
    if (out == nullptr) return kInvalidParam;
    *out = status::kPlaying | status::kLooping;
    return kOk;
  }
  HResult restore() override { return kOk; }
  HResult set_volume(int32_t) override { return kControlUnavail; }
  HResult get_volume(int32_t*) override { return kControlUnavail; }
  HResult set_pan(int32_t) override { return kControlUnavail; }
  HResult get_pan(int32_t*) override { return kControlUnavail; }
  HResult set_frequency(uint32_t) override { return kControlUnavail; }
  HResult get_frequency(uint32_t*) override { return kControlUnavail; }
  HResult query_notify(std::unique_ptr<Notify>* out) override {
    if (out != nullptr) out->reset();
    return kNoInterface;
  }
  void mark_lost(uint32_t) override {}

 private:
  std::shared_ptr<Core> core_;
  WaveFormat format_;
};

class MixerDevice final : public Device {
 public:
  explicit MixerDevice(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  // Buffers may still hold the Core, so the SDL device is closed here and not left to Core's
  // destructor. It has to be closed before the audio subsystem is released, which balances the
  // SDL_InitSubSystem in create_device.
  ~MixerDevice() override {
    if (core_->output == Output::Sdl) {
      std::lock_guard reopen(core_->reopen_mutex);
      core_->close();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  HResult set_cooperative_level(SDL_Window*, uint32_t) override { return kOk; }

  HResult create_sound_buffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out) override {
    if (out == nullptr) return kInvalidParam;
    out->reset();
    if (desc.flags & caps::kPrimaryBuffer) {
      if (desc.buffer_bytes != 0 || desc.format != nullptr) return kInvalidParam;
      auto* primary = new (std::nothrow) PrimaryBuffer(core_);
      if (primary == nullptr) return kOutOfMemory;
      out->reset(primary);
      return kOk;
    }
    if (desc.format == nullptr || !valid_pcm(*desc.format)) return kInvalidParam;
    const WaveFormat& f = *desc.format;
    // Only whole frames are accepted: 1001 bytes of a 4-byte format is refused.
    if (desc.buffer_bytes < kBufferBytesMin || desc.buffer_bytes > kBufferBytesMax ||
        desc.buffer_bytes % f.block_align != 0)
      return kInvalidParam;
    auto memory = std::make_shared<SampleMemory>();
    memory->format = f;
    // Unsigned 8-bit samples rest at the midpoint, 128; signed 16-bit samples rest at 0.
    memory->silence = f.bits_per_sample == 8 ? 128 : 0;
    try {
      memory->bytes.assign(desc.buffer_bytes, memory->silence);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    auto voice = std::make_shared<Voice>();
    voice->memory = std::move(memory);
    voice->flags = desc.flags;
    voice->bytes = desc.buffer_bytes;
    voice->block = f.block_align;
    voice->frames = desc.buffer_bytes / f.block_align;
    voice->own_rate = f.samples_per_sec;
    out->reset(new SecondaryBuffer(core_, std::move(voice)));
    return kOk;
  }

  // The copy shares the samples, so a write through either buffer changes both. Position, play
  // state and notifications are not copied. A null or primary original fails the cast and is
  // refused.
  HResult duplicate_sound_buffer(Buffer* original, std::unique_ptr<Buffer>* out) override {
    if (out == nullptr) return kInvalidParam;
    out->reset();
    auto* source = dynamic_cast<SecondaryBuffer*>(original);
    if (source == nullptr) return kInvalidParam;
    const Voice& from = *source->voice();
    auto voice = std::make_shared<Voice>();
    voice->memory = from.memory;
    voice->flags = from.flags;
    voice->bytes = from.bytes;
    voice->block = from.block;
    voice->frames = from.frames;
    voice->own_rate = from.own_rate;
    {
      // Only the settings that callers can change need the lock; the fields copied above it are
      // set at creation.
      std::lock_guard lock(source->voice()->mutex);
      voice->volume = from.volume;
      voice->pan = from.pan;
      voice->frequency = from.frequency;
      voice->gain_left = from.gain_left;
      voice->gain_right = from.gain_right;
    }
    out->reset(new SecondaryBuffer(core_, std::move(voice)));
    return kOk;
  }

  Output output() const override { return core_->output; }
  uint32_t output_rate() const override {
    std::lock_guard lock(core_->mixer.mutex);
    return core_->mixer.rate;
  }
  uint32_t period_frames() const override { return core_->mixer.period; }

  // For pull output only, since with SDL the callback drives the mix. The caller's array needs two
  // values per frame, 1024 for 512 frames.
  HResult render(int16_t* out, uint32_t frames) override {
    if (core_->output != Output::Pull) return kInvalidCall;
    if (out == nullptr && frames > 0) return kInvalidParam;
    core_->mixer.mix(out, frames);
    return kOk;
  }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

void set_default_output(Output output) { g_default_output.store(output); }
Output default_output() { return g_default_output.load(); }

HResult create_device(std::unique_ptr<Device>* out) { return create_device(default_output(), out); }

HResult create_device(Output output, std::unique_ptr<Device>* out) {
  if (out == nullptr) return kInvalidParam;
  // Destroys any device the caller still holds there before the new one is opened; on failure the
  // pointer stays empty.
  out->reset();
  auto core = std::make_shared<Core>(output);
  if (output == Output::Sdl) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kNoDriver;
    HResult r = core->open(kDefaultRate);
    if (failed(r)) {
      // No MixerDevice exists yet to release the subsystem in its destructor, so a failed open has
      // to do it here.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return r;
    }
  }
  out->reset(new MixerDevice(std::move(core)));
  return kOk;
}

}  // namespace audio
