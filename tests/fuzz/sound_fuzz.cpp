// libFuzzer target over sound bank headers and entry tables. The header is registered with the
// driver (command 0x09) from a buffer that ends where the console address space has a gap, then
// random play blocks run through the driver; the entry table ends at another gap and random
// requests, stops and updates run through the frame's send. Every frame must end and no read may
// leave the header buffer, the table or sound memory.
//
// Input: u16 header length, the header, u16 table length, the table, u8 bank index, u32 body
// base, then operations: 0 play block (u8 voices, each 16 bytes, two u32 masks), 1 request
// (u8 entry, u32 flags, s8 option, u8 positioned, three s16 coordinates), 2 frame send, 3 stop
// (u8 entry, u8 param), 4 set the mode words (u32 block word 2).
#include <cstdint>
#include <cstring>

#include "DRIVER/drv_servers.h"
#include "DRIVER/drv_state.h"
#include "base/snd_iface.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fuzz/fuzz_input.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "sdk/sound_chip.h"

namespace {

constexpr uint32_t kHeaderAt = emu::kMainStackBase + emu::kMainStackSize - kDrvHeaderBufferBytes;
constexpr uint32_t kTableEnd = emu::kVu0Base + emu::kVu0Size;
constexpr uint32_t kMaxTable = 0x700;
constexpr uint32_t kMaxOps = 96;
constexpr uint32_t kSlot = 3;

uint32_t g_block = 0;
uint32_t g_record = 0;

void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  snd_load_driver();
  g_block = emu::to_addr(emu::console_static<SeVoiceBlock>(1));
  g_record = emu::to_addr(emu::console_static<SoundBankRecord>(1));
  // Every block of sound memory ends its sample: decoding stays short.
  for (uint32_t a = 0; a < kSoundMemoryBytes; a += 16) SoundMemory()[a + 1] = 0x05;
}

void play(fuzz::Reader& r) {
  auto* b = emu::to_ptr<SeVoiceBlock>(g_block);
  const uint32_t word2 = b->header[2];
  *b = SeVoiceBlock{};
  b->header[2] = word2;
  for (SeVoiceCommand& c : b->voices) c.voice = 255;
  const uint32_t n = uint32_t(r.take(1)) % (kSeVoices + 1);
  for (uint32_t i = 0; i < n; ++i) {
    SeVoiceCommand c;
    const uint64_t lo = r.take(8), hi = r.take(8);
    std::memcpy(&c, &lo, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(&c) + 8, &hi, 8);
    c.voice %= 49;
    if (c.voice == kSeVoices) c.voice = 255;
    c.bank = uint8_t(c.bank % 5 == 0 ? kSlot : c.bank);
    b->voices[i] = c;
  }
  b->header[6] = uint32_t(r.take(4));
  b->header[7] = uint32_t(r.take(4));
  snd_cmd_push(snd_code(0x30), g_block);
  snd_cmd_flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  start_once();
  fuzz::Reader r{data, size};
  const uint32_t header_length = uint32_t(r.take(2)) % (kDrvHeaderBufferBytes + 1);
  fuzz::zero_console(kHeaderAt, kHeaderAt + kDrvHeaderBufferBytes);
  for (uint32_t i = 0; i < header_length; ++i)
    *emu::to_ptr<uint8_t>(kHeaderAt + i) = uint8_t(r.take(1));
  const uint32_t table_length = uint32_t(r.take(2)) % (kMaxTable + 1);
  const uint32_t table = kTableEnd - table_length;
  fuzz::zero_console(kTableEnd - kMaxTable, kTableEnd);
  for (uint32_t i = 0; i < table_length; ++i) *emu::to_ptr<uint8_t>(table + i) = uint8_t(r.take(1));
  const uint32_t bank = uint32_t(r.take(1)) % kSeBanks;
  const uint32_t body_base = uint32_t(r.take(4)) % (kSoundMemoryBytes + 0x100);

  SoundVoiceMapDestroy();
  SoundVoiceMapCreate();
  for (SoundBankRecord& s : drv_state().slots) s = SoundBankRecord{};
  auto* record = emu::to_ptr<SoundBankRecord>(g_record);
  *record = SoundBankRecord{};
  record->header = kHeaderAt;
  record->body_base = body_base;
  drv_rpc_dispatch(snd_code(0x09, kSlot), g_record, sizeof(SoundBankRecord));

  SoundManager& m = sound_manager();
  m.request_count = m.stop_count = 0;
  for (SeVoiceRecord& v : m.voices) v = SeVoiceRecord{};
  for (SeDelayedSlot& d : m.delayed) d = SeDelayedSlot{};
  for (SeBankRecord& b : m.banks) std::memset(b.key, 0xff, 3);
  SeBankRecord& b = m.banks[bank];
  b.key[0] = 0x0f;
  b.key[1] = 0x02;
  b.key[2] = 0x01;
  b.entry_table = table_length ? table : 0;
  b.entry_table_size = table_length;
  m.entry_tables[bank] = b.entry_table;
  m.curves = emu::to_addr(m.curve_area);
  for (uint32_t i = 0; i < kSeCurveBytes; ++i) m.curve_area[i] = uint8_t(r.take(1));

  for (uint32_t op = 0; op < kMaxOps && !r.empty(); ++op) {
    switch (r.take(1) % 5) {
      case 0:
        play(r);
        break;
      case 1: {
        const uint32_t id = uint32_t(r.take(1)) << 24 | 0x01020f;
        const uint32_t flags = uint32_t(r.take(4)) & 0x3ff;
        const auto option = int8_t(r.take(1));
        const bool positioned = r.take(1) & 1;
        const Vec4 at{float(int16_t(r.take(2))), float(int16_t(r.take(2))),
                      float(int16_t(r.take(2))), 1.0f};
        se_request(id, int32_t(op & 3), positioned ? &at : nullptr, flags, option, 0,
                   int32_t(r.take(4)));
        break;
      }
      case 2:
        se_frame_send();
        break;
      case 3:
        se_stop(uint32_t(r.take(1)) << 24 | 0x01020f, int32_t(r.take(1) & 3));
        break;
      case 4:
        emu::to_ptr<SeVoiceBlock>(g_block)->header[2] = uint32_t(r.take(4));
        break;
    }
  }
  se_frame_send();
  se_frame_send();
  return 0;
}
