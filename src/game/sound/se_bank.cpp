// Sound banks: the slot a bank chunk takes, its checks, and the load that copies the entry
// table, moves the header and the body to the sound side piece by piece and registers the bank
// with the driver.
#include <algorithm>
#include <cstring>

#include "DRIVER/drv_servers.h"
#include "base/snd_iface.h"
#include "diag/dbg_output.h"
#include "game/sound/sound_manager.h"
#include "sdk/sif.h"

namespace {

constexpr const char* kTag = "SNDDRV";
constexpr uint32_t kPreamble = 0x80;
constexpr uint32_t kDynamicSlot = 8;
constexpr uint32_t kDynamicEnd = 0x1f5000;
constexpr uint8_t kStaticKind = 1, kDynamicKind = 2;
constexpr int kRetries = 1000;

struct Region {
  uint32_t address, size;
};
// Static slots 3-7.
constexpr Region kStatic[5] = {
    {0x5100, 0x10000}, {0x20000, 0x7000}, {0x27000, 0x3e000}, {0x65000, 0x45f00}, {0xab000, 0x5000}};

// Chunk header byte 1 to a slot (8: the next dynamic slot); -1 for no slot.
constexpr int32_t kSlotOfCategory[7] = {5, 8, 8, 8, 6, 8, 8};
constexpr uint8_t kSlotFromByte2 = 15;

// The two transfer machines' state.
struct Transfer {
  uint32_t source, destination, address, remaining, piece;
  uint32_t last, state, id;
};
Transfer g_to_iop;
Transfer g_to_spu;

uint32_t read32(uint32_t at) {
  uint32_t v;
  std::memcpy(&v, emu::to_ptr(at), 4);
  return v;
}

void fail(SeBankRecord& b) {
  std::memset(b.key, 0xff, sizeof b.key);
  b.slot = -1;
}

int32_t slot_of(const uint8_t* key, int32_t dynamic) {
  if (dynamic) return kDynamicSlot;
  if (key[0] == kSlotFromByte2) return key[1] == 0xff ? int32_t(kDynamicSlot) : key[1];
  return key[0] < 7 ? kSlotOfCategory[key[0]] : -1;
}

void start_dma(Transfer& t, uint32_t destination) {
  const SifDmaEntry entry{t.source, destination, t.piece, 0};
  t.id = 0;
  for (int i = 0; i < kRetries && t.id == 0; ++i) t.id = sceSifSetDma(&entry, 1);
}

bool dma_done(const Transfer& t) { return t.id == 0 || SifGetDmaStatus(t.id) < 0; }

void take_piece(Transfer& t) {
  t.piece = std::min(t.remaining, kSePieceBytes);
  t.last = t.remaining <= kSePieceBytes ? 1 : 0;
}

}  // namespace

void sdTransToIOP_set(uint32_t source, uint32_t destination, uint32_t length) {
  DbgPrintTaggedFiltered(kTag, "sdTransToIOP_set\n");
  g_to_iop = Transfer{source, destination, 0, length, 0, 0, 0, 0};
}

// 1 when the last piece is done, else 0.
int32_t sdTransToIOP_move() {
  Transfer& t = g_to_iop;
  DbgPrintTaggedFiltered(kTag, "sdTransToIOP_move %d\n", int(t.state));
  if (t.state == 0) {
    take_piece(t);
    start_dma(t, t.destination);
    t.state = 1;
    return 0;
  }
  if (!dma_done(t)) return 0;
  t.source += t.piece;
  t.destination += t.piece;
  t.remaining -= t.piece;
  t.state = 0;
  return int32_t(t.last);
}

void sdTransToIOPSPU_set(uint32_t source, uint32_t staging, uint32_t length, uint32_t address) {
  DbgPrintTaggedFiltered(kTag, "sdTransToIOPSPU_set\n");
  g_to_spu = Transfer{source, staging, address, length, 0, 0, 0, 0};
}

// 1 when the last piece is in sound memory, 0 while under way, -1 when the driver refused it.
int32_t sdTransToSPU_move() {
  Transfer& t = g_to_spu;
  switch (t.state) {
    case 0:
      take_piece(t);
      start_dma(t, t.destination);
      t.state = 1;
      return 0;
    case 1: {
      if (!dma_done(t)) return 0;
      SoundManager& m = sound_manager();
      m.small_block = SeVoiceBlock{};
      m.small_block.header[2] = t.destination;
      m.small_block.header[3] = t.address;
      m.small_block.header[4] = t.piece;
      const uint32_t reply = snd_rpc_call(snd_code(0x11), emu::to_addr(&m.small_block));
      if (read32(reply) != 0) return -1;
      t.state = 2;
      return 0;
    }
    case 2:
      t.state = 3;
      return 0;
    default:
      if (snd_transfer_wait(snd_code(0x11), 1) != 0) return 0;
      t.source += t.piece;
      t.address += t.piece;
      t.remaining -= t.piece;
      t.state = 0;
      return int32_t(t.last);
  }
}

int32_t se_bank_prepare(uint32_t chunk_size, const uint8_t* key, uint32_t data, int32_t dynamic) {
  SoundManager& m = sound_manager();
  m.load_slot = -1;
  m.load_step = 0;
  int32_t slot = slot_of(key, dynamic);
  const bool is_dynamic = slot == int32_t(kDynamicSlot) || slot == 10;
  if (is_dynamic) slot = int32_t(m.next_dynamic_slot);
  // A slot the table does not know fails as a bank that does not fit; it marks no record.
  if (slot < 0 || (!is_dynamic && (slot < 3 || slot > 7))) return -1;
  if (slot >= int32_t(kSeBanks)) return -1;
  SeBankRecord& b = m.banks[slot];
  b = SeBankRecord{};
  std::memcpy(b.key, key, 3);
  b.slot = int8_t(slot);
  b.kind = is_dynamic ? kDynamicKind : kStaticKind;
  b.preamble_size = kPreamble;
  bool fits = m.header_buffers[slot] != 0 && m.staging_buffer != 0 &&
              emu::mem_range_ok(data, kPreamble) && chunk_size >= kPreamble;
  if (fits) {
    b.entry_table_size = read32(data + 4);
    b.header_size = read32(data + 8);
    b.body_size = read32(data + 12);
    for (uint32_t i = 0; i < 3; ++i) b.chunk_words[i] = read32(data + 16 + 4 * i);
    const uint64_t a = uint64_t(data) + kPreamble;
    const uint64_t pb = a + read32(data + 16), pc = pb + read32(data + 20);
    const uint64_t end = uint64_t(data) + chunk_size;
    // Parts A, B and C lie inside the chunk.
    fits = a + b.entry_table_size <= end && pb + b.header_size <= end && pc + b.body_size <= end;
    b.part_a = uint32_t(a);
    b.part_b = uint32_t(pb);
    b.part_c = uint32_t(pc);
  }
  b.entry_table = m.entry_areas + uint32_t(slot) * kSeEntryAreaBytes;
  b.header_buffer = m.header_buffers[slot];
  b.body_units = (b.body_size + 15) / 16;
  if (is_dynamic) {
    b.sound_address = m.dynamic_address;
    fits = fits && b.body_units <= m.dynamic_budget &&
           uint64_t(b.sound_address) + b.body_size < kDynamicEnd;
  } else {
    b.sound_address = kStatic[slot - 3].address;
    fits = fits && b.body_size <= kStatic[slot - 3].size;
  }
  fits = fits && b.entry_table_size <= kSeEntryAreaBytes && b.header_size <= kSeHeaderBytes;
  if (!fits) {
    fail(b);
    return -1;
  }
  m.load_slot = slot;
  return slot;
}

int32_t se_bank_step() {
  SoundManager& m = sound_manager();
  if (m.load_slot < 0) return 0;
  const auto slot = uint32_t(m.load_slot);
  SeBankRecord& b = m.banks[slot];
  switch (m.load_step) {
    case 0:
      // A bank of no entries may end with its preamble, where the console's memory may end too.
      if (b.entry_table_size != 0)
        std::memcpy(emu::to_ptr(b.entry_table), emu::to_ptr(b.part_a), b.entry_table_size);
      m.entry_tables[slot] = b.entry_table;
      sdTransToIOP_set(b.part_b, b.header_buffer, b.header_size);
      m.load_step = 1;
      return 1;
    case 1:
      if (b.header_size != 0 && sdTransToIOP_move() != 1) return 1;
      sdTransToIOPSPU_set(b.part_c, m.staging_buffer, b.body_size, b.sound_address);
      m.load_step = 2;
      return 1;
    default: {
      if (b.body_size != 0) {
        const int32_t r = sdTransToSPU_move();
        if (r < 0) {
          // The driver's slot keeps no bank: nothing may bind to this record, and the load
          // that stops here is never taken up again.
          fail(b);
          m.load_slot = -1;
          return -1;
        }
        if (r != 1) return 1;
      }
      if (b.kind == kDynamicKind) {
        m.dynamic_address += b.body_units * 16;
        m.dynamic_budget -= b.body_units;
        ++m.next_dynamic_slot;
      }
      auto* r = reinterpret_cast<SoundBankRecord*>(&m.registration);
      m.registration = SeVoiceBlock{};
      std::strcpy(r->name, b.kind == kDynamicKind ? "DYNAMIC_SE_FILE" : "STATIC_SE_FILE");
      r->header = b.header_buffer;
      r->second = m.second_buffer;
      r->body_base = b.sound_address;
      r->words[1] = b.entry_table;
      r->words[3] = kSePieceBytes;
      snd_cmd_push(snd_code(0x09, slot), emu::to_addr(&m.registration));
      m.load_slot = -1;
      return 0;
    }
  }
}
