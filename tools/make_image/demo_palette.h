#pragma once
// Texture sets of the made folder with palettes of their own: the set builder fills palettes
// with noise, and these lay the made colours over them.
#include <array>
#include <cstdint>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

// Entries 0-7 of a 256-entry palette (R, G, B, A); those lie at the palette's start whatever
// order the GS keeps the rest in.
using Palette8 = std::array<std::array<uint8_t, 4>, 8>;

// A texture set of 8-bit textures, each with palettes; palettes[i] are texture i's, in order.
fixture::Bytes texture_set_with_palettes(const fixture::TexSetSpec& set,
                                         const std::vector<std::vector<Palette8>>& palettes);

}  // namespace demo_image
