/*
 * Runs the game's voices and music streams as sounds in a fixed table of slots. Calls on the game
 * thread turn a core and voice, or a stream channel, into a slot index, build a sound through the
 * manager and store it there. Each slot has an event with the same index, and a notify thread
 * waits on these events and refills the streaming sound found in that slot. lock_ keeps that
 * thread away from a sound that is being replaced or freed. SoundStartNotifyThread must succeed
 * before anything can be opened or played.
 */
#include "shell/sound_device.h"

#include <cmath>
#include <mutex>
#include <new>

#include "diag/dbg_output.h"
#include "sdk/sound_chip.h"
#include "shell/ogg_wave_source.h"

namespace {

// Two cores of 24 voices take slots 0 to 47, so the stream slots must not begin below 48.
constexpr uint32_t kVoicesPerCore = 24;
constexpr uint32_t kStreamChannels = 2;
// Streams and looping voices both split their buffer into this many pieces, one notification for
// each.
constexpr uint32_t kPieces = 4;
// Creation flags: one-shot voices; looping voices; streams.
constexpr uint32_t kVoiceFlags = audio::caps::kCtrlFrequency | audio::caps::kCtrlPan |
                                 audio::caps::kCtrlVolume | audio::caps::kLocDefer;
// A looping voice may be a streaming sound, which needs position notifications on top of the voice
// controls.
constexpr uint32_t kLoopingVoiceFlags =
    kVoiceFlags | audio::caps::kCtrlPositionNotify | audio::caps::kGetCurrentPosition2;
// Streams have no frequency or pan control, so Play passes over those two values for them.
constexpr uint32_t kStreamFlags = audio::caps::kCtrlVolume | audio::caps::kCtrlPositionNotify |
                                  audio::caps::kGetCurrentPosition2 | audio::caps::kLocDefer;
constexpr int32_t kFrequencyUnchanged = -1;
constexpr int32_t kFullVolume = 0;
constexpr int32_t kCentre = 0;

// Every voice buffer holds this: the decoded samples of the sound chip.
const audio::WaveFormat kVoiceFormat{audio::kFormatPcm, 1, 44100, 88200, 2, 16, 0};

// The voice's slot, or -1 for a core or voice out of range.
int32_t VoiceSlot(uint32_t core, uint32_t voice) {
  // Core 1, voice 3 gives 1 * 24 + 3 = 27. Callers must test for -1 before they use the result as
  // an index.
  if (core >= 2 || voice >= kVoicesPerCore) return -1;
  return int32_t(core * kVoicesPerCore + voice);
}

int32_t StreamSlot(uint32_t channel) {
  return channel < kStreamChannels ? int32_t(kSoundStreamSlot + channel) : -1;
}

}  // namespace

// ---- Conversions -------------------------------------------------------------------------------

SoundLevel SoundConvertVolume(uint16_t left, uint16_t right) {
  // Two zero levels would make the pan divide by zero, so they are answered here with the lowest
  // volume and a centred pan.
  if (left == 0 && right == 0) return {audio::kVolumeMin, 0};
  const int32_t l = left, r = right;
  SoundLevel level;
  // Left 3000 and right 1000 give -2000 * 10000 / 4000 = -5000, halfway to the left. Even 65535 *
  // 10000 fits in 32 bits.
  level.pan = (r - l) * 10000 / (l + r);
  // A sum of 1 is raised to 2, the value that lands exactly on -10000, the lower end of the scale.
  const int32_t m = std::max(l + r, 2);
  const float a = 0.0f;  // log10(1)
  const float b = std::log10(std::pow(2.0f, -15.0f));
  const float c = std::log10(float(m) / 65536.0f);
  // Maps the logarithm of the sum onto a straight scale: 65536 gives 0, 2 gives -10000, and each
  // halving costs a fifteenth of the range. A sum of 32768 thus gives -666.
  level.volume = int32_t((c - b) * 10000.0f / (a - b) - 10000.0f);
  return level;
}

// Pitch 4096 stands for 48000 Hz and 2048 for 24000 Hz. The product for 65535 is 3145680000, which
// fits in 32 bits unsigned but not signed.
uint32_t SoundFrequencyForPitch(uint16_t pitch) { return (uint32_t(pitch) * 48000u) >> 12; }

// Slot 0 gets 2 * 22050 = 44100 bytes, half a second of the voice format; slot 25 gets 2 * 27562 =
// 55124. Doubling after the cut to a whole number keeps the size even, so a piece never splits a
// 16-bit sample.
uint32_t SoundVoiceNotifyBytes(uint32_t slot) {
  return 2 * uint32_t(11025.0 * (2.0 + 0.02 * slot));
}

// DirectSound counts in hundredths of a decibel: -60, which is -6 dB, becomes -600.
int32_t SoundStreamVolume(int32_t tenths_db) { return tenths_db * 10; }

// ---- The device --------------------------------------------------------------------------------

SoundDevice* SoundCreateDevice() { return new (std::nothrow) SoundDevice(); }

// The sample map of the sound chip is not made here yet (see PENDING.md).
namespace {

// One-shot samples become registered sounds over their PCM; the rest goes to the device.
class DeviceChipHost final : public SoundChipHost {
 public:
  explicit DeviceChipHost(SoundDevice* device) : device_(device) {}

  // Returns null until the notify thread has been started, since there is no manager before that.
  // When the manager's CreateSound fails it has already deleted the source, so nothing is freed
  // here.
  void* CreateSound(const uint8_t* pcm, uint32_t bytes) override {
    ShellSoundManager* manager = device_->manager();
    if (manager == nullptr) return nullptr;
    auto* source = new (std::nothrow) ShellWaveFile();
    if (source == nullptr) return nullptr;
    source->OpenMemory(pcm, bytes, 0, &kVoiceFormat, WaveSource::kModeRead);
    ShellSound* sound = nullptr;
    if (FAILED(manager->CreateSound(&sound, source, kVoiceFlags, nullptr, 1))) return nullptr;
    return sound;
  }
  // Voices started from this sound keep a plain pointer to it, so their slots must be emptied
  // first.
  void DeleteSound(void* sound) override { delete static_cast<ShellSound*>(sound); }
  void PlayOnce(uint32_t core, uint32_t voice, void* sound, uint16_t pitch, uint16_t right,
                uint16_t left) override {
    // Right comes before left here, while SetVoiceVolume has left first; check the order when
    // changing either call, as the types do not tell them apart.
    device_->SoundPlayOnce(core, voice, static_cast<ShellSound*>(sound), false, pitch, right,
                           left);
  }
  void PlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm, uint32_t bytes,
                   uint32_t loop_start, uint16_t pitch, uint16_t right, uint16_t left) override {
    device_->SoundPlayLooping(core, voice, pcm, bytes, loop_start, pitch, right, left);
  }
  void KeyOff(uint32_t core, uint32_t voice) override { device_->SoundKeyOff(core, voice); }
  int32_t IsPlaying(uint32_t core, uint32_t voice) override {
    return device_->SoundVoiceIsPlaying(core, voice);
  }
  void SetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left, uint16_t right) override {
    device_->SoundSetVoiceVolume(core, voice, left, right);
  }

 private:
  SoundDevice* device_;
};

}  // namespace

// The host stores the device pointer and does not use it yet, so passing this from the constructor
// is fine.
SoundDevice::SoundDevice() : chip_host_(std::make_unique<DeviceChipHost>(this)) {
  SoundVoiceMapCreate();
  SoundSetChipHost(chip_host_.get());
}

SoundDevice::~SoundDevice() {
  // The voices' copies go first, then the registered sounds they were made from.
  for (auto& s : slots_) DeleteSlot(uint32_t(&s - slots_.data()));
  // The host is taken away after the map is destroyed, so that it can still be called while that
  // happens.
  SoundVoiceMapDestroy();
  SoundSetChipHost(nullptr);
  if (manager_) {
    // The thread must be out of its loop before any sound it could refill is freed.
    thread_ended_ = std::make_unique<os::Event>(os::Event::Reset::Auto);
    // thread_ended_ must exist before this event is set, because NotifyLoop signals it on its way
    // out. A set manager_ means that the thread was started, so the wait below has someone to
    // answer it.
    events_[kSoundStopEvent]->set();
    thread_ended_->wait();
    thread_.reset();
    for (auto& s : slots_) s.reset();
    manager_.reset();
    for (auto& e : events_) e.reset();
  }
}

// The events come first because the thread copies their pointers once at its start; they must not
// be replaced while it runs. On failure manager_ is cleared, and the calls that need it then
// return E_FAIL.
HRESULT SoundDevice::SoundStartNotifyThread(SDL_Window* window) {
  for (auto& e : events_) e = std::make_unique<os::Event>(os::Event::Reset::Auto);
  manager_ = std::make_unique<ShellSoundManager>();
  // DirectSound lets a program set the primary format only from the priority level upwards, so
  // Init has to come before SetPrimaryFormat.
  if (FAILED(manager_->Init(window, audio::level::kPriority)) ||
      FAILED(manager_->SetPrimaryFormat(2, 44100, 16))) {
    manager_.reset();
    return E_FAIL;
  }
  thread_ = os::Thread::create(&SoundDevice::NotifyThreadProc, this);
  if (!thread_) {
    manager_.reset();
    return E_FAIL;
  }
  return S_OK;
}

void SoundDevice::NotifyThreadProc(void* device) {
  static_cast<SoundDevice*>(device)->NotifyLoop();
}

// An index from the wait is also the slot index, apart from the stop event. The lock is taken
// after the wait, so the game thread can change slots while this thread sleeps.
void SoundDevice::NotifyLoop() {
  std::array<os::Event*, kSoundEvents> events;
  for (uint32_t i = 0; i < kSoundEvents; ++i) events[i] = events_[i].get();
  for (;;) {
    const int i = os::wait_for_any(events);
    if (i == int(kSoundStopEvent)) {
      thread_ended_->set();
      return;
    }
    // A failed wait gives no slot to work on, so the loop just waits again.
    if (i < 0 || i >= int(kSoundSlots)) continue;
    std::lock_guard guard(lock_);
    // A signal left over from the slot's previous sound is handled only when a streaming sound
    // is there again.
    auto* stream = dynamic_cast<ShellStreamingSound*>(slots_[i].get());
    if (stream == nullptr) continue;
    // The observer is called on this thread, before the refill and with lock_ held, so it must be
    // short.
    if (refill_observer_) refill_observer_(uint32_t(i), refill_context_);
    // The result is dropped on purpose of the loop: a piece that is still to be played is tried
    // again at the next event.
    stream->Refill(stream->wave_source()->loop_enabled);
  }
}

// The pointer stays the device's and is good until the slot is emptied or filled again.
ShellSound* SoundDevice::slot(uint32_t index) const {
  return index < kSoundSlots ? slots_[index].get() : nullptr;
}

void SoundDevice::SetRefillObserver(RefillObserver observer, void* context) {
  // Both values change under the lock, so the notify thread never calls a new observer with an old
  // context.
  std::lock_guard guard(lock_);
  refill_observer_ = observer;
  refill_context_ = context;
}

// Waits for a refill in progress to end before the sound is freed. The index is not checked, so
// callers pass one that is in range.
void SoundDevice::DeleteSlot(uint32_t index) {
  std::lock_guard guard(lock_);
  slots_[index].reset();
}

// Takes ownership and frees the slot's previous sound. From here on the notify thread can reach
// the new one.
void SoundDevice::StoreSlot(uint32_t index, ShellSound* sound) {
  std::lock_guard guard(lock_);
  slots_[index].reset(sound);
}

// Leaves the stream loaded but not playing; SoundRestartStream or SoundResumeStream starts it. The
// channel's old stream is freed first, so it is gone even when the new file cannot be opened.
HRESULT SoundDevice::SoundOpenStream(uint32_t channel, const char* path, bool loop,
                                     float loop_fraction) {
  const int32_t s = StreamSlot(channel);
  if (!manager_ || s < 0 || path == nullptr) return E_FAIL;
  DeleteSlot(uint32_t(s));
  auto* source = new (std::nothrow) OggWaveSource();
  if (source == nullptr) return E_FAIL;
  if (FAILED(source->Open(path, nullptr, WaveSource::kModeRead)) || source->format == nullptr) {
    delete source;
    return E_FAIL;
  }
  // One piece holds a second of sound: 44100 samples of 4 bytes give 176400 bytes, and the four
  // pieces make a buffer of 4 seconds.
  const uint32_t notify_bytes = source->format->samples_per_sec * source->format->block_align;
  DbgPrintf("dwNotifySize %x %f\n", notify_bytes, double(loop_fraction));
  ShellStreamingSound* sound = nullptr;
  if (FAILED(manager_->CreateStreamingSound(&sound, source, kStreamFlags, nullptr, kPieces,
                                            notify_bytes, events_[uint32_t(s)].get()))) {
    // A refused creation leaves the source with us.
    delete source;
    return E_FAIL;
  }
  if (sound == nullptr) return E_FAIL;
  // Set before the sound is stored, because the notify thread reads the loop settings of a stored
  // sound. A size of 1000000 and a fraction of 0.25 put the loop start at 250000.
  if (loop) {
    source->loop_start = uint32_t(double(source->Size()) * double(loop_fraction));
    source->loop_enabled = true;
    DbgPrintf("loop = %f %x\n", double(loop_fraction), source->loop_start);
  }
  StoreSlot(uint32_t(s), sound);
  return S_OK;
}

HRESULT SoundDevice::SoundRestartStream(uint32_t channel, int32_t) {
  const int32_t s = StreamSlot(channel);
  if (!manager_ || s < 0) return E_FAIL;
  // Held over all the steps, so that no refill moves the wave source between the rewind and the
  // load.
  std::lock_guard guard(lock_);
  ShellSound* sound = slots_[s].get();
  if (sound == nullptr) return E_FAIL;
  sound->Stop();
  sound->Rewind();
  sound->LoadBuffer(sound->BufferAt(0), false);
  // The buffer has to loop even for music that plays once, since the refills go round it. Play
  // also sets full volume, so a volume chosen earlier must be set again.
  sound->Play(0, audio::kPlayLooping, kFullVolume, kFrequencyUnchanged, kCentre);
  return S_OK;
}

// Plays a copy that shares the registered sound's samples, so nothing is loaded. When no copy can
// be made the voice stays silent and the result is still S_OK.
HRESULT SoundDevice::SoundPlayOnce(uint32_t core, uint32_t voice, ShellSound* registered, bool loop,
                                   uint16_t pitch, uint16_t right, uint16_t left) {
  const int32_t s = VoiceSlot(core, voice);
  if (!manager_ || s < 0) return E_FAIL;
  SoundKeyOff(core, voice);
  const SoundLevel level = SoundConvertVolume(left, right);
  ShellSound* sound = nullptr;
  if (FAILED(manager_->DuplicateSound(&sound, registered, kVoiceFlags, nullptr, 1)) ||
      sound == nullptr)
    return S_OK;
  StoreSlot(uint32_t(s), sound);
  sound->Play(0, loop ? audio::kPlayLooping : 0, level.volume,
              int32_t(SoundFrequencyForPitch(pitch)), level.pan);
  return S_OK;
}

HRESULT SoundDevice::SoundPlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm,
                                      uint32_t bytes, uint32_t loop_start, uint16_t pitch,
                                      uint16_t right, uint16_t left) {
  const int32_t s = VoiceSlot(core, voice);
  if (!manager_ || s < 0) return E_FAIL;
  SoundKeyOff(core, voice);
  const SoundLevel level = SoundConvertVolume(left, right);
  const auto frequency = int32_t(SoundFrequencyForPitch(pitch));
  auto* source = new (std::nothrow) ShellWaveFile();
  if (source == nullptr) return S_OK;
  source->OpenMemory(pcm, bytes, loop_start, &kVoiceFormat, WaveSource::kModeRead);
  // With a loop start the voice is streamed, so that the refills can go back to that point; with 0
  // the samples are played once through.
  if (loop_start != 0) {
    ShellStreamingSound* sound = nullptr;
    if (FAILED(manager_->CreateStreamingSound(&sound, source, kLoopingVoiceFlags, nullptr, kPieces,
                                              SoundVoiceNotifyBytes(uint32_t(s)),
                                              events_[uint32_t(s)].get()))) {
      // A failed CreateStreamingSound leaves the source with its caller, unlike CreateSound below,
      // which deletes it.
      delete source;
      return S_OK;
    }
    if (sound == nullptr) return S_OK;
    StoreSlot(uint32_t(s), sound);
    sound->Rewind();
    // The constructor has filled the rest of the buffer with silence. Loading again with repeat
    // puts the loop there: in slot 0 the buffer has 4 * 44100 = 176400 bytes, and a sample of
    // 20000 would otherwise be followed by a long gap.
    sound->LoadBuffer(sound->BufferAt(0), true);
    sound->Play(0, audio::kPlayLooping, level.volume, frequency, level.pan);
    return S_OK;
  }
  ShellSound* sound = nullptr;
  if (FAILED(manager_->CreateSound(&sound, source, kVoiceFlags, nullptr, 1)) || sound == nullptr)
    return S_OK;
  StoreSlot(uint32_t(s), sound);
  sound->Play(0, 0, level.volume, frequency, level.pan);
  return S_OK;
}

// An empty slot and a voice out of range both count as not playing.
int32_t SoundDevice::SoundVoiceIsPlaying(uint32_t core, uint32_t voice) {
  const int32_t s = VoiceSlot(core, voice);
  if (s < 0) return 0;
  std::lock_guard guard(lock_);
  return slots_[s] && slots_[s]->IsPlaying() ? 1 : 0;
}

// Frees the stream with its position; use SoundPauseStream to go on later. An empty channel is a
// success.
HRESULT SoundDevice::SoundStopStream(uint32_t channel) {
  const int32_t s = StreamSlot(channel);
  if (s < 0) return E_FAIL;
  DeleteSlot(uint32_t(s));
  return S_OK;
}

// Returns E_FAIL when the voice has no sound, which the play calls ignore. The test and the
// release share one lock.
HRESULT SoundDevice::SoundKeyOff(uint32_t core, uint32_t voice) {
  const int32_t s = VoiceSlot(core, voice);
  if (!manager_ || s < 0) return E_FAIL;
  std::lock_guard guard(lock_);
  if (!slots_[s]) return E_FAIL;
  slots_[s].reset();
  return S_OK;
}

HRESULT SoundDevice::SoundStreamPosition(uint32_t channel, float* seconds) {
  const int32_t s = StreamSlot(channel);
  if (s < 0 || seconds == nullptr) return E_FAIL;
  // The refills change the counters behind PlayedSeconds on the other thread, so they are read
  // under the lock. A paused stream gives E_FAIL.
  std::lock_guard guard(lock_);
  ShellSound* sound = slots_[s].get();
  if (sound == nullptr || !sound->IsPlaying()) return E_FAIL;
  return FAILED(sound->PlayedSeconds(seconds)) ? E_FAIL : S_OK;
}

HRESULT SoundDevice::SoundPauseStream(uint32_t channel) {
  const int32_t s = StreamSlot(channel);
  if (s < 0) return E_FAIL;
  std::lock_guard guard(lock_);
  // Stopping keeps the play cursor and the loaded samples, so SoundResumeStream goes on from the
  // same place.
  if (slots_[s]) slots_[s]->Stop();
  return S_OK;
}

HRESULT SoundDevice::SoundResumeStream(uint32_t channel) {
  const int32_t s = StreamSlot(channel);
  if (s < 0) return E_FAIL;
  std::lock_guard guard(lock_);
  // Like a restart, this sets full volume again.
  if (slots_[s]) slots_[s]->Play(0, audio::kPlayLooping, kFullVolume, kFrequencyUnchanged, kCentre);
  return S_OK;
}

HRESULT SoundDevice::SoundSetStreamVolume(uint32_t channel, int32_t volume) {
  const int32_t s = StreamSlot(channel);
  if (s < 0) return E_FAIL;
  // The buffers take calls from two threads; the slot itself changes only on this thread.
  if (ShellSound* sound = slots_[s].get())
    if (audio::Buffer* b = sound->BufferAt(0)) b->set_volume(SoundStreamVolume(volume));
  return S_OK;
}

HRESULT SoundDevice::SoundSetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left,
                                         uint16_t right) {
  const int32_t s = VoiceSlot(core, voice);
  if (s < 0) return E_FAIL;
  // Voices are made with a single buffer, so buffer 0 is the whole sound. Volume and pan both
  // depend on the two levels together and are set as a pair.
  if (ShellSound* sound = slots_[s].get()) {
    if (audio::Buffer* b = sound->BufferAt(0)) {
      const SoundLevel level = SoundConvertVolume(left, right);
      b->set_volume(level.volume);
      b->set_pan(level.pan);
    }
  }
  return S_OK;
}
