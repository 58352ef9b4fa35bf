#pragma once
// The vocabulary of the audio layer: results, buffer description and format records, and the
// flag words of the buffer calls. Names follow DirectSound 8; the values are DirectSound's too,
// since the framework above passes the creation flags and the results on as numbers and its
// callers compare them.
#include <cstdint>

namespace os {
class Event;
}

namespace audio {

// Results: negative is failure.
using HResult = int32_t;
inline constexpr HResult kOk = 0;
// Success, though a 3D algorithm other than the default was asked for (this layer never says it).
inline constexpr HResult kNoVirtualization = int32_t(0x0878000Au);
inline constexpr HResult kFail = int32_t(0x80004005u);
inline constexpr HResult kInvalidParam = int32_t(0x80070057u);
inline constexpr HResult kOutOfMemory = int32_t(0x8007000Eu);
inline constexpr HResult kNoInterface = int32_t(0x80004002u);
inline constexpr HResult kControlUnavail = int32_t(0x8878001Eu);
inline constexpr HResult kInvalidCall = int32_t(0x88780032u);
inline constexpr HResult kPrioLevelNeeded = int32_t(0x88780046u);
inline constexpr HResult kNoDriver = int32_t(0x88780078u);
inline constexpr HResult kBufferLost = int32_t(0x88780096u);
inline bool failed(HResult r) { return r < 0; }

// Cooperative levels: accepted and without effect (nothing else shares the output).
namespace level {
inline constexpr uint32_t kNormal = 1;
inline constexpr uint32_t kPriority = 2;
inline constexpr uint32_t kExclusive = 3;
inline constexpr uint32_t kWritePrimary = 4;
}  // namespace level

// Creation flags of a buffer description.
namespace caps {
inline constexpr uint32_t kPrimaryBuffer = 0x1;
inline constexpr uint32_t kStatic = 0x2;
inline constexpr uint32_t kLocHardware = 0x4;
inline constexpr uint32_t kLocSoftware = 0x8;
inline constexpr uint32_t kCtrl3D = 0x10;
inline constexpr uint32_t kCtrlFrequency = 0x20;
inline constexpr uint32_t kCtrlPan = 0x40;
inline constexpr uint32_t kCtrlVolume = 0x80;
inline constexpr uint32_t kCtrlPositionNotify = 0x100;
inline constexpr uint32_t kCtrlFx = 0x200;
inline constexpr uint32_t kGetCurrentPosition2 = 0x10000;
inline constexpr uint32_t kLocDefer = 0x40000;
}  // namespace caps

// Bits of get_status.
namespace status {
inline constexpr uint32_t kPlaying = 0x1;
inline constexpr uint32_t kBufferLost = 0x2;
inline constexpr uint32_t kLooping = 0x4;
}  // namespace status

// Flags of play and lock.
inline constexpr uint32_t kPlayLooping = 0x1;
inline constexpr uint32_t kLockFromWriteCursor = 0x1;
inline constexpr uint32_t kLockEntireBuffer = 0x2;

// Ranges that set_volume, set_pan and set_frequency accept (hundredths of a decibel, Hz).
inline constexpr int32_t kVolumeMin = -10000;  // silence
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kFrequencyOriginal = 0;  // the buffer's own rate
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;
// Bytes a secondary buffer may hold.
inline constexpr uint32_t kBufferBytesMin = 4;
inline constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;

inline constexpr uint16_t kFormatPcm = 1;

// A wave format in the WAVEFORMATEX field order. Only linear PCM of 8 (unsigned) or 16 (signed,
// little-endian) bits and 1 or 2 channels is taken; block_align = channels x bits / 8.
struct WaveFormat {
  uint16_t format_tag = kFormatPcm;
  uint16_t channels = 0;
  uint32_t samples_per_sec = 0;
  uint32_t avg_bytes_per_sec = 0;
  uint16_t block_align = 0;
  uint16_t bits_per_sample = 0;
  uint16_t extra_size = 0;
};

// The identifier of a 3D algorithm; null (or all zeros) asks for the default.
struct Guid {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  uint8_t data4[8] = {};
};

struct BufferDesc {
  uint32_t size = 36;  // the description's own size, as the callers fill it in
  uint32_t flags = 0;
  uint32_t buffer_bytes = 0;  // 0 for the primary buffer
  uint32_t reserved = 0;
  const WaveFormat* format = nullptr;  // null for the primary buffer
  const Guid* algorithm_3d = nullptr;
};

// A position notification: event is set as the play cursor passes offset (a byte offset in the
// buffer).
struct PositionNotify {
  uint32_t offset = 0;
  os::Event* event = nullptr;
};

}  // namespace audio
