#pragma once
// The port's one audio object: 48 voice slots (core x 24 + voice) and 2 stream slots, each
// holding at most one sound, and a notify thread that refills the streaming sounds when their
// position notifications fire.
//
// Threads: every operation runs on the game thread; the notify thread refills under the device
// lock, which the operations also hold while they replace, delete, pause or resume a sound.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "shell/framework_core.h"
#include "shell/shell_sound.h"

struct SDL_Window;
class SoundChipHost;

// The device's operations as the sound chip, the stream player and frame pacing call them.
class SoundDeviceInterface {
 public:
  virtual ~SoundDeviceInterface() = default;
  // Makes the events and the sound manager and starts the notify thread. E_FAIL when the
  // manager cannot be made: the game then runs without sound.
  virtual HRESULT SoundStartNotifyThread(SDL_Window* window) = 0;
  // Replaces stream channel n's sound with the Ogg file at path, looping from total frames x
  // fraction when loop is set. Does not start it.
  virtual HRESULT SoundOpenStream(uint32_t channel, const char* path, bool loop,
                                  float loop_fraction) = 0;
  // Plays the channel's stream from its start, looping, at full volume.
  virtual HRESULT SoundRestartStream(uint32_t channel, int32_t ignored) = 0;
  // A copy of a registered sound sharing its samples, played once (or looping).
  virtual HRESULT SoundPlayOnce(uint32_t core, uint32_t voice, ShellSound* registered, bool loop,
                                uint16_t pitch, uint16_t right, uint16_t left) = 0;
  // PCM with a loop start in bytes: streamed with its loop when the loop start is not 0, else
  // played once.
  virtual HRESULT SoundPlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm,
                                   uint32_t bytes, uint32_t loop_start, uint16_t pitch,
                                   uint16_t right, uint16_t left) = 0;
  virtual int32_t SoundVoiceIsPlaying(uint32_t core, uint32_t voice) = 0;
  virtual HRESULT SoundStopStream(uint32_t channel) = 0;
  virtual HRESULT SoundKeyOff(uint32_t core, uint32_t voice) = 0;
  // Seconds the channel's stream has played since it started; E_FAIL unless it plays.
  virtual HRESULT SoundStreamPosition(uint32_t channel, float* seconds) = 0;
  virtual HRESULT SoundPauseStream(uint32_t channel) = 0;
  virtual HRESULT SoundResumeStream(uint32_t channel) = 0;
  // volume in tenths of a decibel.
  virtual HRESULT SoundSetStreamVolume(uint32_t channel, int32_t volume) = 0;
  virtual HRESULT SoundSetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left,
                                      uint16_t right) = 0;
};

inline constexpr uint32_t kSoundVoiceSlots = 48;
inline constexpr uint32_t kSoundSlots = 50;
inline constexpr uint32_t kSoundStreamSlot = 48;  // + channel
inline constexpr uint32_t kSoundStopEvent = 50;
inline constexpr uint32_t kSoundEvents = 51;

// A buffer volume (hundredths of a decibel) and pan for the console's left and right volume
// words.
struct SoundLevel {
  int32_t volume = 0;
  int32_t pan = 0;
  bool operator==(const SoundLevel&) const = default;
};
SoundLevel SoundConvertVolume(uint16_t left, uint16_t right);
// Samples per second for a pitch word (4096 plays at 48,000).
uint32_t SoundFrequencyForPitch(uint16_t pitch);
// Bytes of one piece of a looping voice's stream buffer: about half a second, staggered by slot.
uint32_t SoundVoiceNotifyBytes(uint32_t slot);
// A stream volume in tenths of a decibel as the buffer takes it.
int32_t SoundStreamVolume(int32_t tenths_db);

class SoundDevice final : public SoundDeviceInterface {
 public:
  SoundDevice();
  ~SoundDevice() override;

  HRESULT SoundStartNotifyThread(SDL_Window* window) override;
  HRESULT SoundOpenStream(uint32_t channel, const char* path, bool loop,
                          float loop_fraction) override;
  HRESULT SoundRestartStream(uint32_t channel, int32_t ignored) override;
  HRESULT SoundPlayOnce(uint32_t core, uint32_t voice, ShellSound* registered, bool loop,
                        uint16_t pitch, uint16_t right, uint16_t left) override;
  HRESULT SoundPlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm, uint32_t bytes,
                           uint32_t loop_start, uint16_t pitch, uint16_t right,
                           uint16_t left) override;
  int32_t SoundVoiceIsPlaying(uint32_t core, uint32_t voice) override;
  HRESULT SoundStopStream(uint32_t channel) override;
  HRESULT SoundKeyOff(uint32_t core, uint32_t voice) override;
  HRESULT SoundStreamPosition(uint32_t channel, float* seconds) override;
  HRESULT SoundPauseStream(uint32_t channel) override;
  HRESULT SoundResumeStream(uint32_t channel) override;
  HRESULT SoundSetStreamVolume(uint32_t channel, int32_t volume) override;
  HRESULT SoundSetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left,
                              uint16_t right) override;

  // Null before the device is started and when starting failed.
  ShellSoundManager* manager() const { return manager_.get(); }
  // The sound in a slot (0 to 49), or null.
  ShellSound* slot(uint32_t index) const;
  // Test hook: called by the notify thread for each refill, under the lock, before the sound
  // refills.
  using RefillObserver = void (*)(uint32_t slot, void* context);
  void SetRefillObserver(RefillObserver observer, void* context);

 private:
  static void NotifyThreadProc(void* device);
  void NotifyLoop();
  // Deletes the slot's sound under the lock.
  void DeleteSlot(uint32_t index);
  // Stores a new sound in a slot under the lock, so the notify thread never sees it half stored.
  void StoreSlot(uint32_t index, ShellSound* sound);

  os::RecursiveLock lock_;
  std::unique_ptr<os::Thread> thread_;
  std::array<std::unique_ptr<ShellSound>, kSoundSlots> slots_;
  std::array<std::unique_ptr<os::Event>, kSoundEvents> events_;
  std::unique_ptr<os::Event> thread_ended_;
  std::unique_ptr<ShellSoundManager> manager_;
  RefillObserver refill_observer_ = nullptr;
  void* refill_context_ = nullptr;
  // The sound chip's view of this device, registered while the device lives.
  std::unique_ptr<SoundChipHost> chip_host_;
};

// A new device, or null when memory runs out.
SoundDevice* SoundCreateDevice();
