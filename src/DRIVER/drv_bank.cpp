/*
 * Finds records in a sound bank header held in console memory, and checks a whole header against
 * its bounds. The header lists chunk offsets; each chunk has a count and a table of offsets to its
 * records, counted from the chunk's start. The u16 and u32 readers check nothing themselves, so a
 * range must pass inside() before it is read. bank_header_sound walks the same lookups over every
 * chunk and record, and fails at the first that does not fit.
 */
#include "DRIVER/drv_bank.h"

#include <algorithm>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "sdk/sound_chip.h"

namespace drv {
namespace {

constexpr uint32_t kChunkOffsets = 0x24;
constexpr uint32_t kChunkCount = 12;
constexpr uint32_t kChunkTable = 16;
// A sample's first ADPCM block must lie in sound memory.
constexpr uint32_t kSampleBlockBytes = 16;

// Covers only the chunk's fixed 16 bytes, enough to read its count; table entries need their own
// check. The chunk number picks a 4-byte slot, so chunk 2 is read at 0x2c.
bool chunk_at(const BankHeader& h, Chunk chunk, uint32_t* offset) {
  const uint32_t off = h.u32(kChunkOffsets + 4 * uint32_t(chunk));
  if (!h.inside(off, kChunkTable)) return false;
  *offset = off;
  return true;
}

// A count byte above kSoundToneEntries is cut to that limit.
uint32_t set_sample_count(const BankHeader& h, uint32_t set) {
  return std::min<uint32_t>(h.u8(set + 3), kSoundToneEntries);
}

}  // namespace

BankHeader::BankHeader(uint32_t header) {
  if (header != 0 && emu::mem_range_ok(header, kDrvHeaderBufferBytes))
    base_ = emu::to_ptr<const uint8_t>(header);
}

uint16_t BankHeader::u16(uint32_t offset) const {
  uint16_t v;
  // Copied bytewise because an offset from the bank need not be aligned.
  std::memcpy(&v, base_ + offset, 2);
  return v;
}

uint32_t BankHeader::u32(uint32_t offset) const {
  uint32_t v;
  std::memcpy(&v, base_ + offset, 4);
  return v;
}

// An unusable chunk counts as empty, so a loop over it ends at once.
uint32_t BankHeader::count(Chunk chunk) const {
  uint32_t off = 0;
  if (!valid() || !chunk_at(*this, chunk, &off)) return 0;
  return u32(off + kChunkCount);
}

bool BankHeader::record(Chunk chunk, uint32_t index, uint32_t size, uint32_t* offset) const {
  uint32_t off = 0;
  if (!valid() || !chunk_at(*this, chunk, &off)) return false;
  if (index >= u32(off + kChunkCount)) return false;
  // With a chunk at 0x100, entry 2 is at 0x100 + 16 + 8 = 0x118; if it holds 0x40, the record is
  // at 0x140. The 64-bit sums keep a huge offset from wrapping back into range.
  const uint64_t entry = uint64_t(off) + kChunkTable + 4ull * index;
  if (!inside(entry, 4)) return false;
  const uint64_t rec = uint64_t(off) + u32(uint32_t(entry));
  if (!inside(rec, size)) return false;
  *offset = uint32_t(rec);
  return true;
}

bool split_record(const BankHeader& h, uint32_t program, uint32_t split, uint32_t* offset) {
  uint32_t p = 0;
  if (!h.record(Chunk::Program, program, kProgramBytes, &p)) return false;
  const uint32_t splits = h.u8(p + 4), size = h.u8(p + 5);
  // The bank gives the stride between splits, which may exceed kSplitBytes but not fall short of
  // it.
  if (split >= splits || size < kSplitBytes) return false;
  const uint64_t rec = uint64_t(p) + h.u32(p) + uint64_t(split) * size;
  if (!h.inside(rec, kSplitBytes)) return false;
  *offset = uint32_t(rec);
  return true;
}

bool bank_header_sound(const BankHeader& h, uint32_t body_base) {
  if (!h.valid()) return false;
  uint32_t off = 0;
  for (uint32_t c = 0; c < 4; ++c) {
    if (!chunk_at(h, Chunk(c), &off)) return false;
    // Multiplied in 64 bits: a count of 0x40000000 would otherwise wrap to a table of 0 bytes and
    // pass.
    if (!h.inside(uint64_t(off) + kChunkTable, 4ull * h.u32(off + kChunkCount))) return false;
  }
  for (uint32_t i = 0; i < h.count(Chunk::Program); ++i) {
    if (!h.record(Chunk::Program, i, kProgramBytes, &off)) return false;
    uint32_t split = 0;
    for (uint32_t s = 0, n = h.u8(off + 4); s < n; ++s)
      if (!split_record(h, i, s, &split)) return false;
  }
  for (uint32_t i = 0; i < h.count(Chunk::SampleSet); ++i) {
    if (!h.record(Chunk::SampleSet, i, kSampleSetBytes, &off)) return false;
    // The set's fixed part is followed by 2 bytes for each sample, so 5 samples need 10 more.
    if (!h.inside(off, kSampleSetBytes + 2 * set_sample_count(h, off))) return false;
  }
  for (uint32_t i = 0; i < h.count(Chunk::Sample); ++i)
    if (!h.record(Chunk::Sample, i, kSampleBytes, &off)) return false;
  for (uint32_t i = 0; i < h.count(Chunk::Info); ++i) {
    if (!h.record(Chunk::Info, i, kInfoBytes, &off)) return false;
    // A sample starting exactly 16 bytes before the end of sound memory passes, one byte later
    // fails.
    if (uint64_t(body_base) + h.u32(off) + kSampleBlockBytes > kSoundMemoryBytes) return false;
  }
  return true;
}

}  // namespace drv
