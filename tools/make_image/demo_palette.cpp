#include "demo_palette.h"

#include <algorithm>

namespace demo_image {

fixture::Bytes texture_set_with_palettes(const fixture::TexSetSpec& set,
                                         const std::vector<std::vector<Palette8>>& palettes) {
  fixture::Bytes chunk = fixture::texture_set(set);
  const size_t textures = set.textures.size();
  // Every texture has palettes, so texture i's palette entry follows the texture entries at i.
  for (size_t i = 0; i < palettes.size() && i < textures; ++i) {
    const size_t e = 16 + 16 * (textures + i);
    const uint32_t offset = uint32_t(chunk[e]) | uint32_t(chunk[e + 1]) << 8 |
                            uint32_t(chunk[e + 2]) << 16 | uint32_t(chunk[e + 3]) << 24;
    for (size_t p = 0; p < palettes[i].size(); ++p)
      for (size_t n = 0; n < 8; ++n)
        std::copy_n(palettes[i][p][n].begin(), 4, chunk.begin() + offset + p * 1024 + n * 4);
  }
  return chunk;
}

}  // namespace demo_image
