#pragma once
// The made extras data ("Etc\tokuten_j.ldt"): the pictures of the extra-mode screens and the
// texture set their choices are cut from.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fixtures/fixtures.h"

namespace demo_image {

inline constexpr uint32_t kExtrasChoiceSetId = 0x2000c;
inline constexpr uint32_t kExtrasPictureW = 512, kExtrasPictureH = 448;

// The screens' pictures, chunk k of the file showing kExtrasPictures[k] as its caption.
inline constexpr std::array<std::string_view, 13> kExtrasPictures = {
    "EXTRAS",     "EXTRAS", "MODE A",     "MODE B",        "MODE B", "MODE B RESULT", "MODE B RUN",
    "MODE B RUN", "MODE C", "MODE C END", "MODE C RESULT", "MODE D", "MODE D END"};

// Picture k: 512 x 448 pixels of R, G, B bytes, row 0 at the top.
std::vector<uint8_t> extras_picture_rgb(uint32_t k);

// The file.
fixture::Bytes extras_ldt();

}  // namespace demo_image
