// Loading a 0x45f00-byte static bank end to end, as the chunk dispatch runs it: the slot and its
// checks, the entry table, the header and the body moved in 0x4000-byte pieces with a flush
// between steps, and the driver's registration of its sample. Microseconds a bank.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bank_fixture.h"
#include "base/snd_iface.h"
#include "emu/memory/console_memory.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/sound_chip.h"

namespace {

constexpr uint32_t kBody = 0x45f00;

void BM_StaticBankLoad(benchmark::State& state) {
  snd_control(0);
  snd_control(1);
  SoundVoiceMapCreate();
  const std::vector<uint8_t> header = benchsound::bank_header();
  const std::vector<uint8_t> table(16 * 16, 0);
  const uint32_t size = 128 + uint32_t(table.size() + header.size()) + kBody;
  auto* chunk = static_cast<uint8_t*>(emu::console_static_bytes(size, 16));
  auto put32 = [&](uint32_t at, uint32_t v) { std::memcpy(chunk + at, &v, 4); };
  put32(4, uint32_t(table.size()));
  put32(8, uint32_t(header.size()));
  put32(12, kBody);
  put32(16, uint32_t(table.size()));
  put32(20, uint32_t(header.size()));
  std::memcpy(chunk + 128 + table.size(), header.data(), header.size());
  uint8_t* body = chunk + 128 + table.size() + header.size();
  body[17] = 0x05;  // the sample ends in its first block
  // Header bytes 0-15 of the chunk: type 159, key bytes 4 (slot 6), 0, 0, then the size.
  uint8_t chunk_header[16] = {159, 4, 0, 0};
  std::memcpy(chunk_header + 8, &size, 4);
  const auto* h = reinterpret_cast<const ResourceChunkHeader*>(chunk_header);
  for (auto _ : state) {
    se_bank_transfer(h, emu::to_addr(chunk), 0);
    while (se_bank_load() != 0) snd_driver_wait();
    snd_driver_wait();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBody);
}
BENCHMARK(BM_StaticBankLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
