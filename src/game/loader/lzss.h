#pragma once
// Packed blocks: a 16-byte "ZRB" header and an LZSS stream (4096-byte ring, matches of 3 to 18
// bytes). One decoder state exists; it may stop anywhere in the stream and go on with the next
// call, so a block can be unpacked piece by piece while its sectors arrive.
#include <cstdint>

inline constexpr uint32_t kPackedHeaderSize = 16;
inline constexpr uint32_t kLzssRingSize = 4096;
inline constexpr uint32_t kLzssRingStart = 4078;  // write position of a fresh ring
inline constexpr uint32_t kLzssMinMatch = 3;

// Methods '0' and '2' are the LZSS stream; '1' is refused by every reader.
inline constexpr int32_t kPackedMethodLzss = 0;
inline constexpr int32_t kPackedMethodRefused = 1;
inline constexpr int32_t kPackedMethodLzssAlt = 2;

// 16 bytes, little-endian, at the start of a packed block.
struct PackedBlockHeader {
  char magic[3];           // "ZRB"
  char method;             // an ASCII digit
  uint32_t packed_length;  // the whole block, this header included
  uint32_t unpacked_length;
  uint32_t unused;
};
static_assert(sizeof(PackedBlockHeader) == kPackedHeaderSize);

inline bool lzss_method_is_stream(int32_t method) {
  return method == kPackedMethodLzss || method == kPackedMethodLzssAlt;
}

// The method digit when block begins with "ZRB", else -1. Reads 4 bytes.
int32_t lzss_packed_kind(const uint8_t* block);
// The header's length fields. Read 16 bytes.
uint32_t lzss_packed_length(const uint8_t* block);
uint32_t lzss_unpacked_length(const uint8_t* block);

// Decodes input_length packed bytes into output, writing at most output_capacity bytes; a
// stream that would produce more is reported once and the rest of it is dropped. With reset the
// ring starts afresh, otherwise decoding goes on where the previous call stopped (also inside a
// group or a match). Returns the bytes written.
uint32_t lzss_decode(const uint8_t* input, uint8_t* output, uint32_t input_length, bool reset,
                     uint32_t output_capacity);

// Unpacks a whole block into output, at most its unpacked length: the bytes produced for
// methods 0 and 2, -1 for method 1, 0 (nothing written) for anything else.
int32_t lzss_unpack_block(const uint8_t* block, uint8_t* output);
// The same for a block of block_size readable bytes into output_capacity bytes: neither the
// header's lengths nor the stream can take it past either buffer.
int32_t lzss_unpack_block(const uint8_t* block, uint32_t block_size, uint8_t* output,
                          uint32_t output_capacity);

// Streaming one block: begin with its header (16 bytes), then feed the packed bytes that follow
// it in any number of pieces. The output is bounded by the header's unpacked length.
// -1 for method 1, else 0.
int32_t lzss_stream_begin(const uint8_t* block);
// 0 once every packed byte of the block has been fed; otherwise n is cut to the bytes still
// expected: the bytes produced for methods 0 and 2, -1 for method 1, 0 for others.
int32_t lzss_stream_decode(const uint8_t* input, uint8_t* output, uint32_t n);
// -1 when the block's method is 1, else 0.
int32_t lzss_stream_end();
