#pragma once
// Stored GS bytes and CLUTs to A8R8G8B8 texels. Every read is bounded by the record's stored
// copy: texels whose bytes lie outside it come out 0, and nothing is read past the copy.
#include <array>
#include <cstdint>

#include "emu/texture/texture_record.h"

// Locked texture rows: texel x of row y is the 32-bit word at bits + y x pitch + 4x.
struct TexRows {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
};

using TexPalette256 = std::array<uint32_t, 256>;
using TexPalette16 = std::array<uint32_t, 16>;

// CLUTs at CBP (TEX0 bits 37-50) inside the record. A record mode that holds no palette leaves
// zeros.
TexPalette256 TexReadClut256(uint64_t tex0, const TexCacheRecord& record);
TexPalette16 TexReadClut16(uint64_t tex0, const TexCacheRecord& record);
// The 256 CLUT colours from the beginning of the record's stored copy into one row.
void TexFillPalette(const TexCacheRecord& record, TexRows rows);

// Each fills height rows of width texels and sets conversion.noOpaquePair. clut is unused by
// TexConvert32.
void TexConvert32(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                  const TexCacheRecord& record, const TexCacheRecord* clut, TexConversion& conv);
void TexConvert8(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                 const TexCacheRecord& record, const TexCacheRecord* clut, TexConversion& conv);
void TexConvert8Swizzled(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                         const TexCacheRecord& record, const TexCacheRecord* clut,
                         TexConversion& conv);
void TexConvert4(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                 const TexCacheRecord& record, const TexCacheRecord* clut, TexConversion& conv);
void TexConvert4Swizzled(uint64_t tex0, uint32_t width, uint32_t height, TexRows rows,
                         const TexCacheRecord& record, const TexCacheRecord* clut,
                         TexConversion& conv);
