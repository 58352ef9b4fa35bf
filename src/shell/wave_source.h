#pragma once
// Wave sources: where the framework's sounds take their PCM from. A source delivers the PCM its
// format describes, sequentially, and can restart from its start or from its loop start.
#include <cstdint>

#include "platform/audio/device.h"
#include "shell/framework_core.h"

class WaveSource {
 public:
  // Open modes.
  static constexpr uint32_t kModeRead = 1;
  static constexpr uint32_t kModeWrite = 2;

  WaveSource() = default;
  virtual ~WaveSource() = default;
  WaveSource(const WaveSource&) = delete;
  WaveSource& operator=(const WaveSource&) = delete;

  virtual HRESULT Open(const char* name, audio::WaveFormat* format, uint32_t mode) = 0;
  virtual HRESULT Close() = 0;
  // Reads up to bytes into buffer; *count_read (when given) gets what was read.
  virtual HRESULT Read(uint8_t* buffer, uint32_t bytes, uint32_t* count_read) = 0;
  // The amount of data in the source's own unit.
  virtual uint32_t Size() = 0;
  // 0: back to the start of the data; any other value: to the loop start.
  virtual HRESULT Reset(uint32_t flag) = 0;

  // The PCM that Read delivers.
  const audio::WaveFormat* format = nullptr;
  uint32_t size = 0;
  uint32_t open_mode = 0;
  // The in-memory state (ShellWaveFile only); the read position is an offset into the data.
  bool from_memory = false;
  const uint8_t* data_start = nullptr;
  uint32_t read_offset = 0;
  uint32_t data_size = 0;
  uint32_t loop_start = 0;
  bool loop_enabled = false;
};

// A wave source over PCM in memory. The PCM and the format stay the caller's: they must outlive
// every sound made from the wave file.
class ShellWaveFile : public WaveSource {
 public:
  ShellWaveFile() = default;
  ~ShellWaveFile() override;

  // Over size bytes of PCM, looping back to loop_start (bytes) when read to the end. The fields
  // are set whatever the mode; only reading is supported.
  HRESULT OpenMemory(const uint8_t* data, uint32_t bytes, uint32_t loop_start_bytes,
                     const audio::WaveFormat* pcm_format, uint32_t mode);

  // Opening a file by name is not supported: E_NOTIMPL.
  HRESULT Open(const char* name, audio::WaveFormat* format, uint32_t mode) override;
  HRESULT Close() override;
  HRESULT Read(uint8_t* buffer, uint32_t bytes, uint32_t* count_read) override;
  uint32_t Size() override;
  HRESULT Reset(uint32_t flag) override;
};
