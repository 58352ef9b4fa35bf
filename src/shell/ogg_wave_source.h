#pragma once
// An Ogg Vorbis file read whole into memory and decoded on demand to 16-bit PCM. Its size and
// loop start are in sample frames.
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/wave_source.h"

// The whole file the decoder reads through the memory callbacks.
struct OggMemoryFile {
  std::vector<uint8_t> data;
  size_t position = 0;
};

// libvorbisfile's callbacks over an OggMemoryFile.
size_t SoundOggRead(void* buffer, size_t size, size_t count, void* file);
int SoundOggSeek(void* file, ogg_int64_t offset, int whence);
int SoundOggClose(void* file);
long SoundOggTell(void* file);

// Reads a file whole through CFile (a failed open is reported). False when it cannot be opened.
bool SoundLoadOggFile(const char* path, std::vector<uint8_t>* data);

class OggWaveSource : public WaveSource {
 public:
  OggWaveSource() = default;
  ~OggWaveSource() override;

  // Reads the file named by path and opens the decoder over it (mode 1 only; other modes
  // return 0 and open nothing). E_FAIL when the file cannot be read, the decoder refuses it or
  // it is not seekable.
  HRESULT Open(const char* path, audio::WaveFormat* ignored, uint32_t mode) override;
  HRESULT Close() override;
  HRESULT Read(uint8_t* buffer, uint32_t bytes, uint32_t* count_read) override;
  uint32_t Size() override;
  HRESULT Reset(uint32_t flag) override;

 private:
  HRESULT OpenDecoder();

  OggMemoryFile file_;
  OggVorbis_File decoder_{};
  bool opened_ = false;
  audio::WaveFormat pcm_format_{};
};
