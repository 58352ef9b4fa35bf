#pragma once
// A bank header of one program, split, set and sample for the sound benchmarks. Recipe: the
// driver's header layout, chunk offsets at 0x24-0x30, each chunk a 16-byte head with its count
// at +12, a one-entry offset table, then its record.
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchsound {

inline std::vector<uint8_t> bank_header() {
  std::vector<uint8_t> h(0x100, 0);
  auto put32 = [&](uint32_t at, uint32_t v) { std::memcpy(&h[at], &v, 4); };
  const uint32_t chunks[4] = {0x40, 0x80, 0xa0, 0xe0};
  for (uint32_t c = 0; c < 4; ++c) {
    put32(0x24 + 4 * c, chunks[c]);
    put32(chunks[c] + 12, 1);
    put32(chunks[c] + 16, 20);
  }
  uint8_t* program = &h[0x40 + 20];
  program[0] = 12, program[4] = 1, program[5] = 20, program[6] = 127, program[7] = 64;
  program[12 + 16] = 127, program[12 + 17] = 64;
  h[0x80 + 20 + 3] = 1;
  uint8_t* sample = &h[0xa0 + 20];
  sample[11] = 60, sample[13] = 64, sample[16] = 127, sample[41] = 3;
  h[0xe0 + 20 + 4] = 0x80, h[0xe0 + 20 + 5] = 0xbb;
  return h;
}

}  // namespace benchsound
