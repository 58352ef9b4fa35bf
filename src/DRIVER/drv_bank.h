#pragma once
// A bank header read in place, the console sound library's layout: four chunks (programs,
// sample sets, samples, sample information) at the offsets in words 0x24-0x30, each with its
// entry count at +12 and a table of 32-bit offsets (from the chunk) at +16. Every read stays
// inside the 8,192-byte header buffer; an index at or past a chunk's count finds nothing.
#include <cstdint>

#include "DRIVER/drv_servers.h"

namespace drv {

enum class Chunk : uint32_t { Program = 0, SampleSet = 1, Sample = 2, Info = 3 };

class BankHeader {
 public:
  // A view of no bank when the header is 0 or its buffer leaves console memory.
  explicit BankHeader(uint32_t header);
  bool valid() const { return base_ != nullptr; }

  // The offset of record index of the chunk, when the record's size bytes lie inside the
  // buffer; false otherwise.
  bool record(Chunk chunk, uint32_t index, uint32_t size, uint32_t* offset) const;
  uint32_t count(Chunk chunk) const;
  bool inside(uint64_t offset, uint64_t size) const {
    return offset + size <= kDrvHeaderBufferBytes;
  }
  uint8_t u8(uint32_t offset) const { return base_[offset]; }
  int8_t s8(uint32_t offset) const { return int8_t(base_[offset]); }
  uint16_t u16(uint32_t offset) const;
  uint32_t u32(uint32_t offset) const;

 private:
  const uint8_t* base_ = nullptr;
};

// Record sizes as the driver reads them.
inline constexpr uint32_t kProgramBytes = 10;
inline constexpr uint32_t kSplitBytes = 20;
inline constexpr uint32_t kSampleSetBytes = 4;
inline constexpr uint32_t kSampleBytes = 42;
inline constexpr uint32_t kInfoBytes = 8;

// The split record of a program, when the split is below the program's split count and inside
// the buffer.
bool split_record(const BankHeader& h, uint32_t program, uint32_t split, uint32_t* offset);
// Every chunk table, every record and every sample inside the buffer and sound memory.
bool bank_header_sound(const BankHeader& h, uint32_t body_base);

}  // namespace drv
