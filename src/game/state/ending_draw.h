#pragma once
// What the epilogue's pages put into the 2D overlay list on each frame they show: the page
// sprites (opaque; the screen fade covers them for their fades) and the black borders of the
// scrolling pages. Coordinates are the 2D screen's: 512 wide, 448 high in half lines.
#include <cstdint>

struct TextureRecord;

inline constexpr int32_t kEndingScreenW = 512, kEndingScreenH = 448;
// The borders above and below the scrolling pages, in half lines each.
inline constexpr int32_t kEndingBorderH = 32;
// Depths: pages under the borders, both under the screen fade (0xfffd).
inline constexpr uint32_t kEndingPageDepth = 0xfff0, kEndingBorderDepth = 0xfff8;
// Drawn colour: neutral, alpha 0x80 (opaque).
inline constexpr uint32_t kEndingPageColour = 0x80808080u;

// Texture 0 of a page's set at its own size, its top edge at `top` and centred across; the
// part outside the screen is cut off, and nothing is queued when none is left or page is null.
void ending_page_draw(const TextureRecord* page, int32_t top);
// A picture centred on the screen.
void ending_picture_draw(const TextureRecord* page);
// The two black borders over the scrolling pages.
void ending_borders_draw();
