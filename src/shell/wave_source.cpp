/*
 * Serves PCM that stays in the caller's buffer. OpenMemory records the pointer, sizes and loop
 * start, Read copies from read_offset and moves it on, and Reset puts it back to the start or the
 * loop start. Nothing is allocated, so Close has nothing to release.
 */
#include "shell/wave_source.h"

#include <algorithm>
#include <cstring>

ShellWaveFile::~ShellWaveFile() { Close(); }

HRESULT ShellWaveFile::OpenMemory(const uint8_t* data, uint32_t bytes, uint32_t loop_start_bytes,
                                  const audio::WaveFormat* pcm_format, uint32_t mode) {
  format = pcm_format;
  data_start = data;
  read_offset = 0;
  data_size = bytes;
  size = bytes;
  loop_start = loop_start_bytes;
  from_memory = true;
  loop_enabled = true;
  open_mode = mode;
  return mode == kModeRead ? S_OK : E_NOTIMPL;
}

HRESULT ShellWaveFile::Open(const char*, audio::WaveFormat*, uint32_t) { return E_NOTIMPL; }

HRESULT ShellWaveFile::Close() { return S_OK; }

HRESULT ShellWaveFile::Read(uint8_t* buffer, uint32_t bytes, uint32_t* count_read) {
  if (data_start == nullptr) return CO_E_NOTINITIALIZED;
  if (count_read) *count_read = 0;
  // A position at or past the end (a loop start beyond the data) has nothing left to give.
  const uint32_t left = read_offset < data_size ? data_size - read_offset : 0;
  const uint32_t n = std::min(bytes, left);
  // With 100 bytes of data and the offset at 90, a request for 32 copies 10; the next copies none
  // and still returns S_OK, so only the count tells the caller that the data has ended.
  if (n) std::memcpy(buffer, data_start + read_offset, n);
  read_offset += n;
  if (count_read) *count_read = n;
  return S_OK;
}

uint32_t ShellWaveFile::Size() { return size; }

HRESULT ShellWaveFile::Reset(uint32_t flag) {
  read_offset = flag == 0 ? 0 : loop_start;
  return S_OK;
}
