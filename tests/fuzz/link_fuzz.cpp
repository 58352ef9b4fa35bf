// libFuzzer target over packed streams and LINK containers. Byte 0 picks the mode and byte 1
// the piece length; the rest is the data. Entries are allocated with guard zones between them
// in console memory; any byte written outside an allocation traps.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "emu/memory/console_memory.h"
#include "game/loader/link_file.h"
#include "game/loader/lzss.h"

namespace {

constexpr uint32_t kArena = 0x01000000;
constexpr uint32_t kArenaSize = 0x00400000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint32_t kTable = 0x00F00000;

struct Alloc {
  uint32_t at, size;
};
std::vector<Alloc> g_allocs;
uint32_t g_next = kArena;

uint32_t fuzz_alloc(uint32_t size, ResourceChunkHeader*) {
  if (size > kArenaSize / 4) return kLoaderSkipBit;
  uint32_t at = g_next + kGuard;
  if (at + size + kGuard > kArena + kArenaSize) return kLoaderSkipBit;
  g_allocs.push_back({at, size});
  g_next = (at + size + 15) & ~15u;
  return at;
}
int32_t fuzz_reg(uint32_t, ResourceChunkHeader*) { return 0; }
void* fuzz_table_alloc(uint32_t) { return emu::to_ptr(kTable); }
void fuzz_table_free(void*) {}

void check_guards() {
  const uint8_t* p = emu::to_ptr(kArena);
  std::vector<bool> inside(g_next - kArena + kGuard, false);
  for (const Alloc& a : g_allocs)
    for (uint32_t i = 0; i < a.size; ++i) inside[a.at - kArena + i] = true;
  for (uint32_t i = 0; i < inside.size(); ++i)
    if (!inside[i] && p[i] != kGuardByte) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const uint32_t piece = 8 + data[1] * 16u;
  std::vector<uint8_t> body(data + 2, data + size);

  if (mode & 1) {
    // A whole block into a heap buffer of exactly its capacity.
    uint32_t capacity = uint32_t(body.size()) * 2;
    std::vector<uint8_t> out(capacity);
    lzss_unpack_block(body.data(), uint32_t(body.size()), out.data(), capacity);
    // The streaming decoder writes as much as the header claims: decode only what a buffer
    // of that size can take here, so that the target never writes past its own buffer.
    if (body.size() >= 16 && lzss_unpacked_length(body.data()) <= (1u << 20)) {
      lzss_stream_begin(body.data());
      std::vector<uint8_t> out2(lzss_unpacked_length(body.data()));
      uint32_t at = 16, written = 0;
      while (at < body.size()) {
        uint32_t n = std::min<uint32_t>(piece, uint32_t(body.size()) - at);
        int32_t r = lzss_stream_decode(body.data() + at, out2.data() + written, n);
        if (r < 0) break;
        written += uint32_t(r);
        if (written > out2.size()) __builtin_trap();
        at += n;
      }
    }
    return 0;
  }

  if (body.size() < 8) return 0;
  std::memcpy(body.data(), "LINK", 4);
  std::memset(emu::to_ptr(kArena), kGuardByte, kArenaSize);
  g_allocs.clear();
  g_next = kArena;
  LinkCallbacks cb{fuzz_alloc, fuzz_reg, fuzz_table_alloc, fuzz_table_free};
  LinkStream s;
  link_parse_start(s, uint32_t(body.size()));
  for (uint32_t at = 0; at < body.size();) {
    uint32_t n = std::min<uint32_t>(piece, uint32_t(body.size()) - at);
    if (link_parse_piece(s, body.data() + at, n, cb) != LinkResult::Ok) break;
    at += n;
  }
  link_parse_abort(s, cb);
  check_guards();
  return 0;
}
