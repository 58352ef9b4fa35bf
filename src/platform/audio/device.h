#pragma once
// The audio layer: a DirectSound 8-shaped device whose secondary buffers a mixer of our own sums
// into one 16-bit stereo output, played through SDL2 audio or pulled by the caller.
//
// Output: the device mixes at the primary buffer's rate (44,100 samples per second until the
// primary format is set), 2 channels, 16 bits. With Output::Sdl the SDL audio callback pulls the
// mix in periods of period_frames() frames and the cursors advance in real time (also with SDL's
// dummy driver); with Output::Pull nothing plays until render() is called, so a test hears
// exactly what would play and the cursors move only by what it renders.
//
// Ownership: create_sound_buffer and duplicate_sound_buffer return the one owner of a buffer;
// destroying it is the release. A duplicate shares the sample memory of its original, which
// stays alive until the last buffer sharing it is released; each has its own cursor, volume,
// pan, frequency and play state. Buffers and notify interfaces may outlive their device; they
// then play nothing.
//
// Threads: every call of a buffer, its notify interface and the device may come from any
// thread, also two threads on one buffer at once (a game thread and a refill thread). The mixer
// takes only the layer's own short locks and sets the notification events; it never waits for
// anything the caller holds. Between lock() and unlock() the caller writes into memory of its
// own that unlock() copies into the buffer, so a write never races the mixer's read.
#include <cstdint>
#include <memory>

#include "platform/audio/audio_types.h"

struct SDL_Window;

namespace audio {

// The position-notification interface of a buffer made with caps::kCtrlPositionNotify.
class Notify {
 public:
  virtual ~Notify() = default;
  // Replaces the buffer's notifications: each event is set once every time the play cursor
  // passes its offset (the byte at the offset has played), in order of offsets from the cursor,
  // also across the buffer's wrap. count 0 clears them. kInvalidCall while the buffer plays;
  // kInvalidParam for an offset beyond the buffer, a null event or null positions with a count.
  // The events are the caller's and must outlive the buffer: a mix under way may set them after
  // stop() or a new list, and only the buffer's release waits for it.
  virtual HResult set_notification_positions(uint32_t count, const PositionNotify* positions) = 0;
};

// A secondary buffer (or, made with caps::kPrimaryBuffer, the primary buffer, whose only use is
// set_format and get_format).
class Buffer {
 public:
  virtual ~Buffer() = default;

  virtual HResult get_format(WaveFormat* out) const = 0;
  // Primary buffer only (kInvalidCall on a secondary one): sets the rate the device mixes at.
  virtual HResult set_format(const WaveFormat& format) = 0;
  // Bytes of the buffer (0 for the primary buffer).
  virtual uint32_t buffer_bytes() const = 0;
  virtual uint32_t creation_flags() const = 0;

  // Up to two regions: from offset to the end of the buffer, then from its start. bytes 0 is
  // refused unless kLockEntireBuffer; kLockFromWriteCursor starts at the write cursor. The
  // regions hold the buffer's current bytes and are written into the buffer by unlock(), which
  // takes back the pointers and the counts written. One lock at a time per buffer (kInvalidCall
  // for a second); kBufferLost while lost.
  virtual HResult lock(uint32_t offset, uint32_t bytes, void** ptr1, uint32_t* bytes1, void** ptr2,
                       uint32_t* bytes2, uint32_t flags) = 0;
  virtual HResult unlock(void* ptr1, uint32_t bytes1, void* ptr2, uint32_t bytes2) = 0;

  // Plays from the play cursor, once (stopping at the end, the cursor back at 0) or looping
  // (kPlayLooping). A buffer that plays takes the new flags and goes on from where it is.
  // reserved must be 0; the priority is ignored. kBufferLost while lost.
  virtual HResult play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  // Stops; the play cursor stays where it is.
  virtual HResult stop() = 0;
  virtual HResult set_current_position(uint32_t offset) = 0;
  // The play cursor and the write cursor, one mixing period of the output ahead of it (in the
  // buffer's bytes at its frequency, wrapped; for a one-shot, clamped to the end). Either may be
  // null.
  virtual HResult get_current_position(uint32_t* play, uint32_t* write) = 0;
  // status::kPlaying, kLooping and kBufferLost bits.
  virtual HResult get_status(uint32_t* out) = 0;
  // Ends the loss of a lost buffer (its bytes stay silence until reloaded); kOk when not lost.
  virtual HResult restore() = 0;

  // Hundredths of a decibel, kVolumeMin (silence) to kVolumeMax (full). kControlUnavail without
  // caps::kCtrlVolume; kInvalidParam out of range, which changes nothing.
  virtual HResult set_volume(int32_t volume) = 0;
  virtual HResult get_volume(int32_t* out) = 0;
  // kPanLeft to kPanRight: the far channel is attenuated by |pan| hundredths of a decibel.
  virtual HResult set_pan(int32_t pan) = 0;
  virtual HResult get_pan(int32_t* out) = 0;
  // Samples per second, kFrequencyMin to kFrequencyMax, or kFrequencyOriginal for the format's
  // own rate. kControlUnavail without caps::kCtrlFrequency; kInvalidParam out of range.
  virtual HResult set_frequency(uint32_t frequency) = 0;
  virtual HResult get_frequency(uint32_t* out) = 0;

  // kNoInterface without caps::kCtrlPositionNotify.
  virtual HResult query_notify(std::unique_ptr<Notify>* out) = 0;

  // Test hook: the buffer is lost as to another application. It stops, its sample memory (shared
  // with its duplicates) turns to silence, get_status reports kBufferLost, and lock and play give
  // kBufferLost until restore(), which itself gives kBufferLost refused_restores times first.
  virtual void mark_lost(uint32_t refused_restores = 0) = 0;
};

enum class Output : uint8_t { Sdl, Pull };

class Device {
 public:
  virtual ~Device() = default;

  // The window is not used; every level is accepted.
  virtual HResult set_cooperative_level(SDL_Window* window, uint32_t level) = 0;
  // Secondary buffers: PCM as WaveFormat describes, kBufferBytesMin to kBufferBytesMax bytes (a
  // whole number of blocks), starting silent; kInvalidParam otherwise. The primary buffer:
  // caps::kPrimaryBuffer, 0 bytes, no format. The 3D algorithm is not used.
  virtual HResult create_sound_buffer(const BufferDesc& desc, std::unique_ptr<Buffer>* out) = 0;
  // A buffer sharing original's sample memory, stopped at position 0, with original's volume,
  // pan and frequency. kInvalidParam for the primary buffer or null arguments.
  virtual HResult duplicate_sound_buffer(Buffer* original, std::unique_ptr<Buffer>* out) = 0;

  virtual Output output() const = 0;
  // Samples per second of the mix.
  virtual uint32_t output_rate() const = 0;
  // Frames of the mix in one period: what the SDL callback asks for, and the write cursor's lead.
  virtual uint32_t period_frames() const = 0;

  // Pull mode: mixes the next frames into out (interleaved left, right), advancing the cursors
  // and setting the notifications as playing them would. kInvalidCall with Output::Sdl.
  virtual HResult render(int16_t* out, uint32_t frames) = 0;
};

// Opens the device: output as given, or the process's default output (Sdl unless a test set
// Pull). kNoDriver when SDL cannot open an audio device.
HResult create_device(std::unique_ptr<Device>* out);
HResult create_device(Output output, std::unique_ptr<Device>* out);
// Test hook: the output create_device(out) opens.
void set_default_output(Output output);
Output default_output();

}  // namespace audio
