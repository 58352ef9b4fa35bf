/*
 * Turns stored copies of GS memory into A8R8G8B8 texels. A converter sets a StoredView at the
 * texture's base block, reads the palette first if the texels are indices, finds each texel's
 * address in plain rows or through the GS layout, and writes it with put. Reads outside the copy
 * give 0 instead of failing, so a texture may reach beyond what was uploaded. The caller's rows
 * must have room for width x height texels of 4 bytes.
 */
#include "emu/texture/tex_convert.h"

#include <cstring>

#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/texture/gs_layout.h"

namespace {

constexpr const char* kModule = "texture";

// The stored copy seen from one block: reads outside the copy give 0.
class StoredView {
 public:
  // The offset is signed: with start 100, block 102 gives base 512 and block 99 gives -256, so its
  // first 256 bytes read as 0. The view only points into record.stored, which must outlive it and
  // not be resized meanwhile.
  StoredView(const TexCacheRecord& record, uint32_t block)
      : bytes_(record.stored.data()),
        size_(int64_t(record.stored.size())),
        base_((int64_t(block) - record.start) * gs::kBlockBytes) {}

  uint8_t byte(int64_t offset) const {
    const int64_t at = base_ + offset;
    return at >= 0 && at < size_ ? bytes_[at] : 0;
  }
  uint32_t word(int64_t index) const {
    const int64_t at = base_ + index * 4;
    if (at < 0 || at + 4 > size_) return 0;
    uint32_t w;
    std::memcpy(&w, bytes_ + at, 4);
    return w;
  }
  // A nibble address: the low half of its byte for even addresses, the high half for odd.
  uint8_t nibble(int64_t address) const {
    const uint8_t b = byte(address >> 1);
    return (address & 1) ? b >> 4 : b & 15;
  }
  // The bytes [offset, offset + count) when all of them lie in the copy, else null.
  const uint8_t* span(int64_t offset, int64_t count) const {
    // One test covers the whole run, so the caller can index the result without a check per byte.
    const int64_t at = base_ + offset;
    return at >= 0 && count >= 0 && at + count <= size_ ? bytes_ + at : nullptr;
  }

 private:
  const uint8_t* bytes_;
  int64_t size_;
  int64_t base_;
};

inline void put(TexRows rows, uint32_t x, uint32_t y, uint32_t texel) {
  std::memcpy(rows.bits + int64_t(y) * rows.pitch + int64_t(x) * 4, &texel, 4);
}

inline uint32_t word_of(const uint8_t* square, uint32_t index) {
  uint32_t w;
  std::memcpy(&w, square + index * 4, 4);
  return w;
}

// Without a CLUT record the palette is all 0, and the texels come out as transparent black.
TexPalette256 palette256(uint64_t tex0, const TexCacheRecord* clut) {
  if (!clut) return TexPalette256{};
  return TexReadClut256(tex0, *clut);
}
TexPalette16 palette16(uint64_t tex0, const TexCacheRecord* clut) {
  if (!clut) return TexPalette16{};
  return TexReadClut16(tex0, *clut);
}

// Rows of an 8-bit texture that start at or beyond the record's end block stay unwritten.
inline bool row_in_record(uint32_t tbp0, const TexCacheRecord& record, uint32_t y) {
  // A row is buffer_width x 64 bytes, or buffer_width / 4 blocks of 256: with width 4, row 10
  // starts 10 blocks after tbp0. The product is 64-bit so that it cannot wrap.
  return tbp0 + (uint64_t(record.buffer_width) * y) / 4 < record.end;
}

}  // namespace

TexPalette256 TexReadClut256(uint64_t tex0, const TexCacheRecord& record) {
  TexPalette256 out{};
  const StoredView base(record, GsTex0{tex0}.cbp());
  switch (record.psm) {
    // Entry 8 lies at x 0, y 1, which is word 2; entry 16 lies at x 8, y 0, which is word 64.
    case gs::kPsmCt32:
      for (uint32_t n = 0; n < 256; ++n)
        out[n] = GsColorToArgb(base.word(GsPixelAddress(1, gs::kPsmCt32, GsClutX(n), GsClutY(n))));
      break;
    case gs::kPsmT8: {
      // The CLUT was uploaded as 8-bit data: lay it out as GS memory would hold it, then read
      // the square as 32-bit pixels.
      uint8_t square[1024] = {};
      // The uploaded rows are 256 bytes apart. A 32 x 32 PSMT8 square fills four blocks, 1024
      // bytes, the same space as the 16 x 16 PSMCT32 pixels read from it below.
      for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
          square[GsPixelAddress(1, gs::kPsmT8, x, y)] = base.byte(int64_t(y) * 256 + x);
      for (uint32_t n = 0; n < 256; ++n)
        out[n] =
            GsColorToArgb(word_of(square, GsPixelAddress(1, gs::kPsmCt32, GsClutX(n), GsClutY(n))));
      break;
    }
    default:
      break;
  }
  return out;
}

TexPalette16 TexReadClut16(uint64_t tex0, const TexCacheRecord& record) {
  TexPalette16 out{};
  const StoredView base(record, GsTex0{tex0}.cbp());
  switch (record.psm) {
    case gs::kPsmCt32:
      for (uint32_t i = 0; i < 16; ++i)
        out[i] = GsColorToArgb(base.word(GsPixelAddress(1, gs::kPsmCt32, i & 7, i >> 3)));
      break;
    case gs::kPsmT4: {
      // Uploaded as 4-bit rows of 64 bytes; source texel x is the low nibble of its byte for
      // even x, as 4-bit rows are read everywhere else.
      uint8_t square[64] = {};
      // 32 x 4 nibbles fill one 64-byte column, which read as PSMCT32 is 8 x 2 pixels, the 16
      // entries.
      for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
          const uint8_t b = base.byte(int64_t(y) * 64 + x / 2);
          const uint8_t v = (x & 1) ? b >> 4 : b & 15;
          const uint32_t a = GsPixelAddress(1, gs::kPsmT4, x, y);
          uint8_t& dst = square[a >> 1];
          // Two texels share a byte, so each write keeps the other half.
          dst = (a & 1) ? uint8_t((dst & 0x0f) | v << 4) : uint8_t((dst & 0xf0) | v);
        }
      for (uint32_t i = 0; i < 16; ++i)
        out[i] = GsColorToArgb(word_of(square, GsPixelAddress(1, gs::kPsmCt32, i & 7, i >> 3)));
      break;
    }
    case gs::kPsmT8:
      DbgReportOnce(kModule, 1304);
      break;
    default:
      DbgReportOnce(kModule, 1328);
      break;
  }
  return out;
}

// Writes a single row of 256 texels, one per entry. The view starts at the record's own first
// block, so its base offset is 0.
void TexFillPalette(const TexCacheRecord& record, TexRows rows) {
  const StoredView base(record, record.start);
  for (uint32_t n = 0; n < 256; ++n)
    put(rows, n, 0,
        GsColorToArgb(base.word(GsPixelAddress(1, gs::kPsmCt32, GsClutX(n), GsClutY(n)))));
}

void TexConvert32(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                  const TexCacheRecord& record, const TexCacheRecord*, TexConversion& conv) {
  const GsTex0 t{tex0};
  const StoredView base(record, t.tbp0());
  if (record.psm == gs::kPsmCt32) {
    // A 32-bit upload is stored in GS order: read it back through the layout, so the texture
    // comes out as the picture that was uploaded.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        put(rows, x, y, GsColorToArgb(base.word(gs::address32(t.tbw(), x, y))));
  } else {
    const int64_t stride = int64_t(record.buffer_width) * 64;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        put(rows, x, y, GsColorToArgb(base.word(int64_t(y) * stride + x)));
  }
  conv.noOpaquePair = 0;
}

void TexConvert8(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                 const TexCacheRecord& record, const TexCacheRecord* clut, TexConversion& conv) {
  const GsTex0 t{tex0};
  const TexPalette256 palette = palette256(tex0, clut);
  const StoredView base(record, t.tbp0());
  const int64_t stride = int64_t(record.buffer_width) * 64;
  for (uint32_t y = 0; y < height; ++y) {
    if (!row_in_record(t.tbp0(), record, y)) continue;
    const int64_t row = int64_t(y) * stride;
    if (const uint8_t* src = base.span(row, width)) {
      for (uint32_t x = 0; x < width; ++x) put(rows, x, y, palette[src[x]]);
    } else {
      // The row runs past the copy: its missing bytes read as index 0 and take palette entry 0.
      for (uint32_t x = 0; x < width; ++x) put(rows, x, y, palette[base.byte(row + x)]);
    }
  }
  conv.noOpaquePair = 0;
}

// Differs from TexConvert8 in where a texel's byte is found: the texture's own tbw and the PSMT8
// layout give the address, while the record's buffer_width serves only the row test.
void TexConvert8Swizzled(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                         const TexCacheRecord& record, const TexCacheRecord* clut,
                         TexConversion& conv) {
  const GsTex0 t{tex0};
  const TexPalette256 palette = palette256(tex0, clut);
  const StoredView base(record, t.tbp0());
  for (uint32_t y = 0; y < height; ++y) {
    if (!row_in_record(t.tbp0(), record, y)) continue;
    for (uint32_t x = 0; x < width; ++x)
      put(rows, x, y, palette[base.byte(gs::address8(t.tbw(), x, y))]);
  }
  conv.noOpaquePair = 0;
}

void TexConvert4(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                 const TexCacheRecord& record, const TexCacheRecord* clut, TexConversion& conv) {
  const GsTex0 t{tex0};
  const TexPalette16 palette = palette16(tex0, clut);
  const StoredView base(record, t.tbp0());
  const int64_t stride = int64_t(record.buffer_width) * 64;
  // Stays 1 unless both texels of some byte have alpha 0x80, which GsColorToArgb gives for any
  // stored alpha from 0x80 up. Opaque texels 1 and 2 are no pair, since they lie in different
  // bytes.
  uint8_t no_pair = 1;
  for (uint32_t y = 0; y < height; ++y) {
    // Two texels to a byte: a buffer_width of 2 gives 128 texels and 64 bytes a row.
    const int64_t row = (stride * y) / 2;
    for (uint32_t k = 0; k < width / 2; ++k) {
      const uint8_t* b = base.span(row + k, 1);
      if (!b) {
        // A missing byte gives texel 0 itself, not palette entry 0 as in TexConvert8, and leaves
        // no_pair as it is.
        put(rows, 2 * k, y, 0);
        put(rows, 2 * k + 1, y, 0);
        continue;
      }
      const uint32_t lo = palette[*b & 15], hi = palette[*b >> 4];
      put(rows, 2 * k, y, lo);
      put(rows, 2 * k + 1, y, hi);
      if ((lo >> 24) == 0x80 && (hi >> 24) == 0x80) no_pair = 0;
    }
  }
  conv.noOpaquePair = no_pair;
}

// address4 counts nibbles, so the view picks the half of the byte; a nibble outside the copy takes
// palette entry 0. The flag is set to 0 without looking at pairs.
void TexConvert4Swizzled(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                         const TexCacheRecord& record, const TexCacheRecord* clut,
                         TexConversion& conv) {
  const GsTex0 t{tex0};
  const TexPalette16 palette = palette16(tex0, clut);
  const StoredView base(record, t.tbp0());
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      put(rows, x, y, palette[base.nibble(gs::address4(t.tbw(), x, y))]);
  conv.noOpaquePair = 0;
}
