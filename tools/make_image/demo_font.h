#pragma once
// The made folder's own block font: 5 x 7 dots a glyph, one dot between glyphs, for the capital
// letters, digits and the few signs the made pictures and font pages print.
#include <cstdint>
#include <string_view>

namespace demo_image {

inline constexpr uint32_t kFontW = 5, kFontH = 7, kFontAdvance = kFontW + 1;

// Whether dot (col, row) of character c is ink; characters without a glyph (and the space) have
// none.
bool font_ink(char c, uint32_t col, uint32_t row);
// Whether c has a glyph of its own.
bool font_has(char c);

// The width in dots of text at `scale` screen texels a dot (no trailing gap).
inline uint32_t text_width(std::string_view text, uint32_t scale) {
  return text.empty() ? 0 : (uint32_t(text.size()) * kFontAdvance - 1) * scale;
}
// Whether texel (x, y), relative to the text's top left corner, is ink of text at `scale`.
bool text_ink(std::string_view text, uint32_t scale, int32_t x, int32_t y);

}  // namespace demo_image
