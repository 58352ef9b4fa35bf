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

// A ring's worth in 16-byte moves, which measured faster here than the string copy a compiler
// picks for a fixed 4 KB.
inline void copy_ring(uint8_t* dst, const uint8_t* src) {
  for (uint32_t k = 0; k < kLzssRingSize; k += 16) copy_fixed<16>(dst + k, src + k);
}

// Asks for the input and the output a little ahead: decoding reads and writes them in order,
// and the lines of a buffer another stage has just used are often no longer near. A prefetch
// never faults, so the addresses may lie past either buffer.
inline void prefetch_ahead(const uint8_t* in, const uint8_t* op) {
  __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(in) + 512));
  __builtin_prefetch(reinterpret_cast<const void*>(uintptr_t(op) + 1024), 1);
}

enum class Step : uint8_t { Flags, Item, MatchSecond };

// The longest a group of eight items can read and write.
constexpr uint32_t kGroupInput = 17, kGroupOutput = 8 * (15 + kLzssMinMatch);
// Input bytes behind a flag byte for its group with the wide moves: in the output the look-ahead
// that makes sure later items write again what the moves wrote past an item's end; in the
// window the group and the 8 bytes a literal move reads after its last item (a group that ends
// in a match still moves the empty run behind it).
constexpr uint32_t kLookAhead = 4 * kGroupInput;
constexpr uint32_t kWindowLookAhead = kGroupInput + 8;
// The window keeps the ring's bytes in the order written, the last ring's worth just before
// `fill`, so that a match reads them as one stretch. Behind them a call writes the bytes it
// cannot write straight to the output; short calls just append, and the last ring's worth moves
// back to the start when the next call's room would not fit.
constexpr uint32_t kCallRoom = 2 * kLzssRingSize;
constexpr uint32_t kWindowSize = 8 * kLzssRingSize;

struct LzssDecoder {
  uint8_t window[kWindowSize];
  uint32_t fill;  // 0 until the first call: the ring is then all zero, as the window is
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
  LzssDecoder& d = g_decoder;
  // Ring positions from the start address up are left as the last block wrote them. In the
  // fresh ring's order they come first, the cleared positions after them.
  uint8_t kept[kLzssRingSize - kLzssRingStart];
  const uint8_t* const history = d.window + d.fill - kLzssRingSize;
  for (uint32_t slot = kLzssRingStart; slot < kLzssRingSize; ++slot)
    kept[slot - kLzssRingStart] = history[(slot - d.write_pos) & kRingMask];
  std::memcpy(d.window, kept, sizeof kept);
  std::memset(d.window + sizeof kept, 0, kLzssRingStart);
  d.fill = kLzssRingSize;
  d.write_pos = kLzssRingStart;
  d.step = Step::Flags;
  d.flags = 0;
  d.match_pos = 0;
  d.overrun = false;
}

// Where a call writes: out bytes of it are written, at base + out. With kOlder the bytes older
// than the call are not right behind them but end at older_end.
struct Target {
  uint8_t* base;
  const uint8_t* older_end;
  uint32_t first_wp;
};

// One match, byte-exact (it may read the bytes it writes), of any length.
template <bool kOlder>
inline void copy_match_exact(const Target& t, uint32_t out, uint32_t distance, uint32_t length) {
  uint8_t* const dst = t.base + out;
  if (!kOlder || distance <= out) {
    const uint8_t* const src = dst - distance;
    if (distance >= length && length >= kLzssMinMatch) {
      copy_short(dst, src, length);
    } else {
      for (uint32_t k = 0; k < length; ++k) dst[k] = src[k];
    }
  } else {
    // Its first bytes are older than the call.
    for (uint32_t k = 0; k < length; ++k)
      dst[k] =
          out + k < distance ? *(t.older_end - (distance - out - k)) : t.base[out + k - distance];
  }
}

// The items of a group whose flag byte has been read, every byte of them in the input and room
// for the most they can write: matches holds a set bit for each match, and one past the last
// item. With kWholeMoves literals and matches from 16 bytes back on are moved 8 and 32 bytes at
// a time, up to 29 bytes past an item's end: the caller makes sure those bytes are written again
// or not wanted.
template <bool kWholeMoves, bool kOlder>
[[gnu::always_inline]] inline void decode_items(uint32_t matches, const uint8_t*& in, uint8_t*& op,
                                                const Target& t) {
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
    const uint32_t out = uint32_t(op - t.base);
    const uint32_t distance = match_distance(t.first_wp, out, pos);
    if constexpr (kWholeMoves && kOlder) {
      // The bytes lie either all in the call's output or all before it, picked by a mask: which
      // one changes from match to match, and a guess costs more than the arithmetic.
      const uint32_t older = uint32_t(distance > out);
      const uint32_t whole =
          (older & uint32_t(distance - out >= length)) | (~older & uint32_t(distance >= 16));
      if (whole) {
        const uintptr_t shift = uintptr_t(t.older_end - t.base);
        const auto* const src = reinterpret_cast<const uint8_t*>(uintptr_t(op) - distance +
                                                                 (shift & (uintptr_t(0) - older)));
        copy_fixed<16>(op, src);
        copy_fixed<16>(op + 16, src + 16);
      } else {
        copy_match_exact<true>(t, out, distance, length);
      }
    } else if (kWholeMoves && distance >= 16) {
      // From 16 bytes back the first move reads only bytes written before it, and the second
      // what the first has just stored; that waits for the store, yet costs less than the exact
      // moves' choice by length.
      copy_fixed<16>(op, op - distance);
      copy_fixed<16>(op + 16, op - distance + 16);
    } else {
      copy_match_exact<kOlder>(t, out, distance, length);
    }
    op += length;
  }
}

// One stretch of a call: the input from i on is decoded while i is below stop_in and out below
// stop_out, at most up to capacity (the output's). In the window (kWindow) the moves may run
// past an item's end freely; in the output only where later items of the call surely write
// those bytes again.
struct Stretch {
  const uint8_t* input;
  uint32_t input_length;
  uint32_t i;
  uint32_t stop_in;
  uint32_t out;
  uint32_t capacity;
  uint32_t stop_out;
};

template <bool kWindow, bool kOlder>
void decode_stretch(Stretch& s, const Target& t) {
  LzssDecoder& d = g_decoder;
  const uint8_t* const input = s.input;
  const uint32_t input_length = s.input_length, capacity = s.capacity;
  uint32_t flags = d.flags;
  Step step = d.step;
  uint32_t i = s.i, out = s.out;
  while (i < s.stop_in && out < s.stop_out) {
    if (step == Step::Flags && input_length - i >= kGroupInput && capacity - out >= kGroupOutput) {
      const uint8_t* in = input + i;
      uint8_t* op = t.base + out;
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
      // In the output a move may run past an item's end only with 67 more input bytes after
      // its flag byte and room for four groups: the group takes at most 16 of them, and the
      // other 51 (at most 6 flag bytes and one unfinished match among them) write at least 44
      // bytes right behind it, more than the 29 a move may run past, before the call returns.
      // So nothing past the returned length is ever touched.
      constexpr uint32_t kRoom = kWindow ? kGroupOutput : 4 * kGroupOutput;
      constexpr uint32_t kAhead = kWindow ? kWindowLookAhead : kLookAhead;
      if (input_length - i >= kAhead && capacity - out >= kRoom) {
        // Whole groups with the wide moves while the look-ahead and the room last.
        const uint8_t* const in_end = input + input_length - kAhead;
        uint8_t* const op_end = t.base + std::min(capacity - kRoom, s.stop_out);
        decode_items<true, kOlder>(matches, in, op, t);
        while (in <= in_end && op <= op_end) {
          prefetch_ahead(in, op);
          const uint32_t group = *in++;
          if (group == 0xff) {
            // Eight literals, as noise packs.
            copy_fixed<8>(op, in);
            in += 8;
            op += 8;
            continue;
          }
          decode_items<true, kOlder>((~group & 0xffu) | 0x100u, in, op, t);
        }
      } else {
        decode_items<false, kOlder>(matches, in, op, t);
      }
      i = uint32_t(in - input);
      out = uint32_t(op - t.base);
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
        if (out == capacity) {
          d.overrun = true;
          break;
        }
        t.base[out++] = c;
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
    if (length > capacity - out) {
      length = capacity - out;
      d.overrun = true;
    }
    copy_match_exact<kOlder>(t, out, match_distance(t.first_wp, out, pos), length);
    out += length;
    step = Step::Flags;
    if (d.overrun) break;
  }
  d.flags = flags;
  d.step = step;
  s.i = i;
  s.out = out;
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
  if (d.fill == 0) d.fill = kLzssRingSize;
  if (reset) decoder_reset();
  if (d.overrun) return 0;
  if (d.fill + kCallRoom > kWindowSize) {
    std::memmove(d.window, d.window + d.fill - kLzssRingSize, kLzssRingSize);
    d.fill = kLzssRingSize;
  }
  const uint32_t first_wp = d.write_pos;
  // Straight to the output while the look-ahead and the room for the wide moves last: first the
  // ring's worth whose matches may reach back past the call, then the rest.
  const uint32_t stop_in = input_length >= kLookAhead ? input_length - kLookAhead + 1 : 0;
  const uint32_t stop_out =
      output_capacity >= 4 * kGroupOutput ? output_capacity - 4 * kGroupOutput + 1 : 0;
  Stretch s{input, input_length, 0, stop_in, 0, output_capacity, std::min(stop_out, kLzssRingSize)};
  decode_stretch<false, true>(s, Target{output, d.window + d.fill, first_wp});
  if (s.out >= kLzssRingSize && !d.overrun) {
    s.stop_out = stop_out;
    decode_stretch<false, false>(s, Target{output, nullptr, first_wp});
  }
  uint32_t out = s.out;
  // The end goes to the window behind the ring's last bytes: those of the output join them. It is
  // short, as less than the look-ahead is left of the input or less than four groups' room of
  // the output, so it fits the call's room with the moves past its last byte.
  uint32_t copied = 0;
  uint8_t* rest = d.window + d.fill;
  if (out >= kLzssRingSize) {
    copy_ring(d.window, output + out - kLzssRingSize);
    rest = d.window + kLzssRingSize;
    copied = out;
  } else if (out > 0) {
    std::memcpy(rest, output, out);
    rest += out;
    copied = out;
  }
  if (s.i < input_length && !d.overrun) {
    Stretch end{input, input_length, s.i, input_length, 0, output_capacity - copied, UINT32_MAX};
    decode_stretch<true, false>(end, Target{rest, nullptr, first_wp + copied});
    // A call with no room may come without a buffer.
    if (end.out > 0) std::memcpy(output + copied, rest, end.out);
    rest += end.out;
    out += end.out;
  }
  d.fill = uint32_t(rest - d.window);
  d.write_pos = (first_wp + out) & kRingMask;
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
