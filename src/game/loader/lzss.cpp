#include "game/loader/lzss.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "diag/dbg_output.h"

namespace {

constexpr const char* kModule = "loader\\lzss";
constexpr uint32_t kRingMask = kLzssRingSize - 1;

uint32_t read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Copies n bytes (3 to 18) as two fixed-size copies that may overlap each other: each value is
// loaded before it is stored, and src's bytes must lie outside dst's n bytes.
template <uint32_t kWidth>
inline void copy_head_and_tail(uint8_t* dst, const uint8_t* src, uint32_t n) {
  uint8_t head[kWidth], tail[kWidth];
  std::memcpy(head, src, kWidth);
  std::memcpy(tail, src + n - kWidth, kWidth);
  std::memcpy(dst, head, kWidth);
  std::memcpy(dst + n - kWidth, tail, kWidth);
}

inline void copy_short(uint8_t* dst, const uint8_t* src, uint32_t n) {
  if (n >= 16)
    copy_head_and_tail<16>(dst, src, n);
  else if (n >= 8)
    copy_head_and_tail<8>(dst, src, n);
  else if (n >= 4)
    copy_head_and_tail<4>(dst, src, n);
  else
    copy_head_and_tail<2>(dst, src, n);
}

// Fixed-size copies: the value is loaded before it is stored, so src may lie just behind dst.
template <uint32_t kWidth>
inline void copy_fixed(uint8_t* dst, const uint8_t* src) {
  uint8_t v[kWidth];
  std::memcpy(v, src, kWidth);
  std::memcpy(dst, v, kWidth);
}

// Bytes behind the write position a match reads from (4096 for its own slot), the write
// position being the call's first one moved on by the bytes written so far.
inline uint32_t match_distance(uint32_t first_wp, uint32_t out, uint32_t pos) {
  return ((first_wp + out - pos - 1) & kRingMask) + 1;
}

enum class Step : uint8_t { Flags, Item, MatchSecond };

// Room behind the ring for the fixed 16-byte reads of a match's second half.
constexpr uint32_t kRingSlack = 32;

struct LzssDecoder {
  uint8_t ring[kLzssRingSize + kRingSlack];
  uint32_t write_pos;
  Step step;
  uint32_t flags;  // flag byte with 0xff00 above it, shifted once per item
  uint32_t match_pos;
  bool overrun;  // the stream ran past its output; the rest of it is dropped
};
LzssDecoder g_decoder{};

struct LzssStream {
  int32_t method;
  uint32_t packed_left;
  uint32_t unpacked_left;
  bool first_piece;
};
LzssStream g_stream{};

void decoder_reset() {
  // Positions from the start address up are left as the last block wrote them.
  std::memset(g_decoder.ring, 0, kLzssRingStart);
  g_decoder.write_pos = kLzssRingStart;
  g_decoder.step = Step::Flags;
  g_decoder.flags = 0;
  g_decoder.match_pos = 0;
  g_decoder.overrun = false;
}

// One match, byte-exact, from wherever its bytes lie: the bytes of this call are read back from
// the output, older ones from the ring, whose positions this call has not written yet.
inline void copy_match(uint8_t* output, uint32_t& out, const uint8_t* ring, uint32_t first_wp,
                       uint32_t pos, uint32_t length) {
  const uint32_t distance = match_distance(first_wp, out, pos);
  uint8_t* dst = output + out;
  if (distance <= out) {
    const uint8_t* src = dst - distance;
    if (distance >= length) {
      std::memcpy(dst, src, length);
    } else {
      // It reads the bytes it is writing.
      for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
    }
  } else {
    // Its first bytes are older than this call.
    for (uint32_t k = 0; k < length; ++k)
      dst[k] = out + k < distance ? ring[(pos + k) & kRingMask] : output[out + k - distance];
  }
  out += length;
}

// The items of a group whose flag byte has been read, every byte of them in the input and room
// for the most they can write: matches holds a set bit for each match, and one past the last
// item. With kWholeMoves literals and far matches are moved 8 and 32 bytes at a time, up to 29
// bytes past an item's end: the caller makes sure later items of the same call write those bytes
// again.
template <bool kWholeMoves>
[[gnu::always_inline]] inline void decode_items(uint32_t matches, const uint8_t*& in, uint8_t*& op,
                                                uint8_t* output, const uint8_t* ring,
                                                uint32_t first_wp) {
  for (;;) {
    // The literals up to the next match.
    const uint32_t run = uint32_t(std::countr_zero(matches));
    if constexpr (kWholeMoves) {
      copy_fixed<8>(op, in);
    } else {
      for (uint32_t k = 0; k < run; ++k) op[k] = in[k];
    }
    op += run;
    in += run;
    matches >>= run;
    if (matches == 1) return;
    matches >>= 1;
    const uint32_t pos = in[0] | uint32_t(in[1] & 0xf0) << 4;
    const uint32_t length = (in[1] & 15u) + kLzssMinMatch;
    in += 2;
    const uint32_t out = uint32_t(op - output);
    const uint32_t distance = match_distance(first_wp, out, pos);
    if (kWholeMoves && distance <= out && distance >= 32) {
      // Nearer bytes take the exact moves: wide loads of bytes just stored stall.
      copy_fixed<16>(op, op - distance);
      copy_fixed<16>(op + 16, op - distance + 16);
    } else if (distance <= out && distance >= length) {
      copy_short(op, op - distance, length);
    } else if (distance > out && distance - out >= length && pos + length <= kLzssRingSize) {
      // Every byte older than this call, in one stretch of the ring (with its slack behind it).
      if constexpr (kWholeMoves) {
        copy_fixed<16>(op, ring + pos);
        copy_fixed<16>(op + 16, ring + pos + 16);
      } else {
        copy_short(op, ring + pos, length);
      }
    } else {
      uint32_t end = out;
      copy_match(output, end, ring, first_wp, pos, length);
    }
    op += length;
  }
}

}  // namespace

int32_t lzss_packed_kind(const uint8_t* block) {
  if (block[0] != 'Z' || block[1] != 'R' || block[2] != 'B') return -1;
  return int32_t(block[3]) - '0';
}

uint32_t lzss_packed_length(const uint8_t* block) { return read_u32le(block + 4); }
uint32_t lzss_unpacked_length(const uint8_t* block) { return read_u32le(block + 8); }

uint32_t lzss_decode(const uint8_t* input, uint8_t* output, uint32_t input_length, bool reset,
                     uint32_t output_capacity) {
  LzssDecoder& d = g_decoder;
  if (reset) decoder_reset();
  if (d.overrun) return 0;
  // The ring is brought up to date once, at the end of the call.
  const uint8_t* ring = d.ring;
  const uint32_t first_wp = d.write_pos;
  uint32_t flags = d.flags;
  Step step = d.step;

  // The longest a group of eight items can read and write. A group whose bytes are all here
  // and whose output fits is taken whole. Its moves may run past an item's end only with 67
  // more input bytes after its flag byte and room for four groups: the group takes at most 16
  // of them, and the other 51 (at most 6 flag bytes and one unfinished match among them) write
  // at least 44 bytes right behind it, more than the 29 a move may run past, before the call
  // returns. So nothing past the returned length is ever touched.
  constexpr uint32_t kGroupInput = 17, kGroupOutput = 8 * (15 + kLzssMinMatch);
  uint32_t out = 0;
  uint32_t i = 0;
  while (i < input_length) {
    if (step == Step::Flags && input_length - i >= kGroupInput &&
        output_capacity - out >= kGroupOutput) {
      const uint8_t* in = input + i;
      uint8_t* op = output + out;
      // The rest of the group: a new flag byte's eight items, or those the last one has left
      // (its unused flags sit above the next item's bit, each with a set bit 8 places higher).
      uint32_t matches;
      if ((flags & 0x200) == 0) {
        matches = (~uint32_t(*in++) & 0xffu) | 0x100u;
      } else {
        const uint32_t left = uint32_t(std::popcount(flags >> 9));
        matches = (~(flags >> 1) & ((1u << left) - 1)) | 1u << left;
      }
      flags = 0;  // every flag of the group used
      if (input_length - i >= 4 * kGroupInput && output_capacity - out >= 4 * kGroupOutput) {
        // Whole groups with the wide moves while the look-ahead and the room last.
        const uint8_t* const in_end = input + input_length - 4 * kGroupInput;
        uint8_t* const op_end = output + output_capacity - 4 * kGroupOutput;
        decode_items<true>(matches, in, op, output, ring, first_wp);
        while (in <= in_end && op <= op_end) {
          const uint32_t group = *in++;
          if (group == 0xff) {
            // Eight literals, as noise packs.
            copy_fixed<8>(op, in);
            in += 8;
            op += 8;
            continue;
          }
          decode_items<true>((~group & 0xffu) | 0x100u, in, op, output, ring, first_wp);
        }
      } else {
        decode_items<false>(matches, in, op, output, ring, first_wp);
      }
      i = uint32_t(in - input);
      out = uint32_t(op - output);
      continue;
    }
    if (step == Step::Flags) {
      flags >>= 1;
      if ((flags & 0x100) == 0) flags = uint32_t(input[i++]) | 0xff00;
      step = Step::Item;
      continue;
    }
    if (step == Step::Item) {
      uint8_t c = input[i++];
      if (flags & 1) {
        if (out == output_capacity) {
          d.overrun = true;
          break;
        }
        output[out++] = c;
        step = Step::Flags;
      } else {
        d.match_pos = c;
        step = Step::MatchSecond;
      }
      continue;
    }
    uint8_t c = input[i++];
    uint32_t pos = d.match_pos | (uint32_t(c & 0xf0) << 4);
    uint32_t length = (c & 15u) + kLzssMinMatch;
    if (length > output_capacity - out) {
      length = output_capacity - out;
      d.overrun = true;
    }
    copy_match(output, out, ring, first_wp, pos, length);
    step = Step::Flags;
    if (d.overrun) break;
  }
  const uint32_t wp = (first_wp + out) & kRingMask;
  // The last bytes written (at most a ring's worth) end at the write position.
  if (const uint32_t kept = std::min(out, kLzssRingSize)) {
    const uint32_t from = (wp - kept) & kRingMask;
    const uint32_t first = std::min(kept, kLzssRingSize - from);
    std::memcpy(d.ring + from, output + out - kept, first);
    std::memcpy(d.ring, output + out - kept + first, kept - first);
  }
  d.write_pos = wp;
  d.flags = flags;
  d.step = step;
  if (d.overrun) {
    DbgPrintf("lzss: packed stream runs past its unpacked length; the rest is dropped\n");
    DbgReportOnce(kModule, __LINE__);
  }
  return out;
}

int32_t lzss_unpack_block(const uint8_t* block, uint32_t block_size, uint8_t* output,
                          uint32_t output_capacity) {
  if (block_size < kPackedHeaderSize) return 0;
  int32_t method = lzss_packed_kind(block);
  if (method == kPackedMethodRefused) return -1;
  if (!lzss_method_is_stream(method)) return 0;
  uint32_t packed = std::min(lzss_packed_length(block), block_size);
  uint32_t input = packed > kPackedHeaderSize ? packed - kPackedHeaderSize : 0;
  uint32_t capacity = std::min(lzss_unpacked_length(block), output_capacity);
  return int32_t(lzss_decode(block + kPackedHeaderSize, output, input, true, capacity));
}

int32_t lzss_unpack_block(const uint8_t* block, uint8_t* output) {
  if (lzss_packed_kind(block) < 0) return 0;
  return lzss_unpack_block(block, lzss_packed_length(block), output, lzss_unpacked_length(block));
}

int32_t lzss_stream_begin(const uint8_t* block) {
  LzssStream& s = g_stream;
  s.method = lzss_packed_kind(block);
  uint32_t packed = lzss_packed_length(block);
  s.packed_left = packed > kPackedHeaderSize ? packed - kPackedHeaderSize : 0;
  s.unpacked_left = lzss_unpacked_length(block);
  s.first_piece = true;
  return s.method == kPackedMethodRefused ? -1 : 0;
}

int32_t lzss_stream_decode(const uint8_t* input, uint8_t* output, uint32_t n) {
  LzssStream& s = g_stream;
  if (s.packed_left == 0) return 0;
  n = std::min(n, s.packed_left);
  s.packed_left -= n;
  if (s.method == kPackedMethodRefused) return -1;
  if (!lzss_method_is_stream(s.method)) return 0;
  uint32_t out = lzss_decode(input, output, n, s.first_piece, s.unpacked_left);
  s.first_piece = false;
  s.unpacked_left -= out;
  return int32_t(out);
}

int32_t lzss_stream_end() { return g_stream.method == kPackedMethodRefused ? -1 : 0; }
