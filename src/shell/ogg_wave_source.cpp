/*
 * Decodes an Ogg Vorbis file, held whole in memory, to 16-bit PCM through libvorbisfile.
 * OggWaveSource::Open loads the bytes into file_, and OpenDecoder hands the decoder that buffer
 * with the four callbacks, so later reads and seeks work on file_ and not on the disk. Read and
 * Reset give data or move only after a successful Open, which opened_ records. Clearing the
 * decoder runs the close callback, which drops the bytes, so playing again after Close takes a new
 * Open.
 */
#include "shell/ogg_wave_source.h"

#include <algorithm>
#include <cstring>

#include "diag/dbg_output.h"
#include "sdk/cfile.h"

size_t SoundOggRead(void* buffer, size_t size, size_t count, void* file) {
  auto* f = static_cast<OggMemoryFile*>(file);
  const size_t wanted = size * count;
  const size_t left = f->data.size() - std::min(f->position, f->data.size());
  const size_t n = std::min(wanted, left);
  if (n) std::memcpy(buffer, f->data.data() + f->position, n);
  f->position = std::min(f->position + wanted, f->data.size());
  // The decoder takes a short count as the end of the file, so it is told exactly what it got.
  return size ? n / size : 0;
}

int SoundOggSeek(void* file, ogg_int64_t offset, int whence) {
  auto* f = static_cast<OggMemoryFile*>(file);
  const auto end = ogg_int64_t(f->data.size());
  ogg_int64_t base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = ogg_int64_t(f->position);
      break;
    case SEEK_END:
      base = end;
      break;
    default:
      return -1;
  }
  // A target outside the file is clamped and still succeeds: with 1000 bytes, SEEK_END plus 50
  // lands on 1000.
  f->position = size_t(std::clamp<ogg_int64_t>(base + offset, 0, end));
  return 0;
}

int SoundOggClose(void* file) {
  auto* f = static_cast<OggMemoryFile*>(file);
  f->data = {};
  f->position = 0;
  return 0;
}

long SoundOggTell(void* file) { return long(static_cast<OggMemoryFile*>(file)->position); }

bool SoundLoadOggFile(const char* path, std::vector<uint8_t>* data) {
  CFile file;
  if (file.Open(path, CFile::kModeRead, 1, false) != kCFileOk) return false;
  data->resize(file.Size());
  uint32_t got = 0;
  // A failed read leaves the data empty yet still returns true; the decoder then refuses the empty
  // stream.
  const bool ok = data->empty() || file.Read(data->data(), uint32_t(data->size()), &got);
  data->resize(ok ? got : 0);
  file.Close();
  return true;
}

OggWaveSource::~OggWaveSource() {
  if (opened_ && open_mode == kModeRead) ov_clear(&decoder_);
}

HRESULT OggWaveSource::Open(const char* path, audio::WaveFormat*, uint32_t mode) {
  open_mode = mode;
  if (mode != kModeRead) return S_OK;
  // An earlier stream is closed before the load, because ov_clear ends in SoundOggClose, which
  // would empty freshly loaded data.
  if (opened_) Close();
  file_.position = 0;
  if (!SoundLoadOggFile(path, &file_.data)) return E_FAIL;
  const HRESULT hr = OpenDecoder();
  if (FAILED(hr)) DbgErrorBox("%s is no Ogg Vorbis stream the player can decode; it stays silent", path);
  return hr;
}

HRESULT OggWaveSource::OpenDecoder() {
  const ov_callbacks callbacks{SoundOggRead, SoundOggSeek, SoundOggClose, SoundOggTell};
  if (ov_open_callbacks(&file_, &decoder_, nullptr, 0, callbacks) != 0) {
    // A refused open has already cleared the decoder without closing the file.
    decoder_ = {};
    return E_FAIL;
  }
  if (!ov_seekable(&decoder_)) {
    ov_clear(&decoder_);
    decoder_ = {};
    return E_FAIL;
  }
  opened_ = true;
  const vorbis_info* info = ov_info(&decoder_, -1);
  const auto channels = uint16_t(info->channels);
  pcm_format_ = {};
  pcm_format_.format_tag = audio::kFormatPcm;
  pcm_format_.channels = channels;
  pcm_format_.samples_per_sec = uint32_t(info->rate);
  pcm_format_.bits_per_sample = 16;
  // Stereo at 44100 Hz gives 4 bytes a frame and 176400 bytes a second.
  pcm_format_.block_align = uint16_t(channels * 2);
  pcm_format_.avg_bytes_per_sec = uint32_t(info->rate) * channels * 2;
  format = &pcm_format_;
  size = uint32_t(ov_pcm_total(&decoder_, -1));
  return S_OK;
}

HRESULT OggWaveSource::Close() {
  if (!opened_) return E_FAIL;
  if (open_mode == kModeRead) {
    ov_clear(&decoder_);
    decoder_ = {};
  }
  opened_ = false;
  return S_OK;
}

HRESULT OggWaveSource::Read(uint8_t* buffer, uint32_t bytes, uint32_t* count_read) {
  uint32_t done = 0;
  while (opened_ && done < bytes) {
    int bitstream = 0;
    // ov_read may return less than asked, so the loop goes on until the buffer is full. Zero is
    // the end of the stream and a negative value an error; both end the loop with S_OK and a short
    // count.
    const long got = ov_read(&decoder_, reinterpret_cast<char*>(buffer + done), int(bytes - done),
                             0, 2, 1, &bitstream);
    if (got <= 0) break;
    done += uint32_t(got);
  }
  if (count_read) *count_read = done;
  return S_OK;
}

uint32_t OggWaveSource::Size() { return size; }

HRESULT OggWaveSource::Reset(uint32_t flag) {
  if (!opened_) return E_FAIL;
  // Both targets are in sample frames, the unit ov_pcm_seek takes.
  return ov_pcm_seek(&decoder_, flag == 0 ? 0 : ogg_int64_t(loop_start)) == 0 ? S_OK : E_FAIL;
}
