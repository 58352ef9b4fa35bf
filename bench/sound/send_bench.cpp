// The frame's effect send with 64 requests over 48 voices, half of them positional on a curve:
// microseconds a frame, driver run included.
#include <benchmark/benchmark.h>

#include <cstring>

#include "DRIVER/drv_servers.h"
#include "bank_fixture.h"
#include "base/snd_iface.h"
#include "emu/memory/console_memory.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/sound_chip.h"

namespace {

constexpr uint32_t kKey = 0x01020f;

void register_bank() {
  const std::vector<uint8_t> header = benchsound::bank_header();
  auto* buffer = static_cast<uint8_t*>(emu::console_static_bytes(kDrvHeaderBufferBytes, 16));
  std::memcpy(buffer, header.data(), header.size());
  // Byte 17 from body_base, the second byte of the sample's second 16-byte block; it is set before
  // the bank is registered.
  SoundMemory()[0x10000 + 17] = 0x05;
  auto* record = emu::console_static<SoundBankRecord>(1);
  // The record and the header are passed by console address, so both are taken from console memory
  // and not from the vector, which is gone when this function returns.
  record->header = emu::to_addr(buffer);
  record->body_base = 0x10000;
  snd_cmd_push(snd_code(0x09, 2), emu::to_addr(record));
  snd_cmd_flush();
}

void BM_FrameSend(benchmark::State& state) {
  snd_load_driver();
  SoundVoiceMapCreate();
  register_bank();
  SoundManager& m = sound_manager();
  // Entries 0-47 each on their voice, odd ones positional on curve class 1.
  auto* table = static_cast<uint8_t*>(emu::console_static_bytes(48 * 16, 16));
  for (uint32_t e = 0; e < 48; ++e) {
    uint8_t* row = table + 16 * e;
    row[3] = 10;
    // The low bits hold 0 to 23 and 0x20 marks the second half, so entry 30 gives 0x26 and the 48
    // entries get 48 different values.
    row[4] = uint8_t(e % 24 | (e >= 24 ? 0x20 : 0));
    row[8] = (e & 1) ? 0x10 : 0;
    row[9] = (e & 1) ? 0x80 : 0;
    row[13] = 0x21;
    row[14] = 255;
  }
  SeBankRecord& b = m.banks[2];
  // The bytes of kKey from the lowest up; they have to match it for the requests below to name
  // this bank.
  b.key[0] = 0x0f, b.key[1] = 0x02, b.key[2] = 0x01;
  b.slot = 2;
  b.entry_table = emu::to_addr(table);
  b.entry_table_size = 48 * 16;
  m.entry_tables[2] = b.entry_table;
  m.curves = emu::to_addr(m.curve_area);
  const int8_t curve[] = {100, 0, 100, 10, 50, 30};
  std::memcpy(m.curve_area + 20, curve, sizeof curve);
  const Vec4 at{300, 0, 900, 1};
  for (auto _ : state) {
    // The entry number goes in the top byte: request 50 wraps to entry 2 and has the code
    // 0x0201020f. Because 48 is even, the wrap keeps odd requests on odd entries, so the position
    // goes just to the rows set up as positional.
    for (uint32_t i = 0; i < kSeRequests; ++i)
      se_request((i % 48) << 24 | kKey, int32_t(i), (i & 1) ? &at : nullptr, 0, 0, 0, 0);
    se_frame_send();
  }
}
BENCHMARK(BM_FrameSend)->Unit(benchmark::kMicrosecond);

}  // namespace
