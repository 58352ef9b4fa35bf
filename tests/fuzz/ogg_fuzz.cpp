// libFuzzer target over the stream player's Ogg Vorbis sounds: the bytes become a file of the
// data folder that the wave source reads whole and decodes through its memory callbacks. Its
// format and length must agree with what the decoder says; it is decoded to its end (a bounded
// number of bytes), then reset to its start and to a loop start and read again.
//
// Input: a 32-bit loop start in sample frames, then the file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_scratch.h"
#include "shell/ogg_wave_source.h"

namespace {
namespace fs = std::filesystem;

fs::path g_dir;
constexpr const char* kGamePath = "Sound\\fuzz.ogg";
// Far more than a seed holds: a fuzzed length cannot make one input decode for long.
constexpr uint32_t kMaxDecoded = 1u << 20;

void read_until_end(OggWaveSource& src) {
  static std::vector<uint8_t> buffer(16384);
  uint32_t total = 0;
  while (total < kMaxDecoded) {
    uint32_t got = 0;
    if (src.Read(buffer.data(), uint32_t(buffer.size()), &got) != S_OK) __builtin_trap();
    if (got > buffer.size()) __builtin_trap();
    if (got == 0) break;
    total += got;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_dir = fuzz::scratch_folder("ogg");
  if (g_dir.empty()) return 0;
  fs::create_directories(g_dir / "Sound");
  setenv("VDR3_DATA", g_dir.c_str(), 1);
  setenv("VDR3_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) return 0;
  fuzz::Reader in{data, size};
  const uint32_t loop_start = uint32_t(in.take(4));
  std::ofstream(g_dir / "Sound" / "fuzz.ogg", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(in.p), std::streamsize(in.n));

  OggWaveSource src;
  if (src.Open(kGamePath, nullptr, WaveSource::kModeRead) != S_OK) return 0;
  const audio::WaveFormat* f = src.format;
  if (!f || f->bits_per_sample != 16 || f->channels == 0 || f->block_align != f->channels * 2 ||
      f->samples_per_sec == 0)
    __builtin_trap();
  read_until_end(src);
  src.loop_start = loop_start;
  if (src.Reset(0) == S_OK) read_until_end(src);
  if (src.Reset(1) == S_OK) read_until_end(src);
  src.Close();
  return 0;
}
