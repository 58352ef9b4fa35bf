#pragma once
// TEX0's TW and TH are 4-bit fields, but the GS draws textures of at most 1024 texels a side.
// Everything that turns them into a size (the texture cache, the renderer's coordinate scale)
// goes through this one clamp, so a bad register cannot ask for a 32768-texel texture.
#include <cstdint>

inline constexpr uint32_t kTexMaxSizeLog2 = 10;

inline constexpr uint32_t TexClampSizeLog2(uint32_t tw_or_th) {
  return tw_or_th > kTexMaxSizeLog2 ? kTexMaxSizeLog2 : tw_or_th;
}
inline constexpr uint32_t TexSizeFromLog2(uint32_t tw_or_th) {
  return 1u << TexClampSizeLog2(tw_or_th);
}
