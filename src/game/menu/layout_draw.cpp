// The unscaled, rectangle and coloured rows' routines.
#include "game/menu/layout.h"
#include "game/menu/layout_packet.h"

namespace {

// A coloured row's colour: a nonzero alpha argument takes the place of its top byte.
uint32_t row_colour(uint32_t colour, uint32_t alpha) {
  // The test sees the whole argument but only its low byte is used: 0x40 turns 0x80404040 into
  // 0x40404040, 0 keeps 0x80, and 0x100 gives alpha 0.
  return alpha ? (colour & 0x00ffffffu) | (alpha & 0xff) << 24 : colour;
}

// The coloured routines have no depth argument, so their packets go where place_by_depth sends
// those of depth 0.
void place_sorted(uint8_t* p, const layout::Sprite&) {
  prim_list_insert(&g_PrimLists[kPrimListMain], p, layout::kSortedBucket);
}

}  // namespace

// The packet's second colour word gets a fixed alpha of 128 here, while the first carries the
// caller's colour unchanged, top byte included.
void layout_draw_sprites20(uint32_t texture, int32_t count, const LayoutRow20* rows,
                           uint32_t colour, uint32_t depth) {
  layout::draw(
      count, rows,
      [&](const LayoutRow20& r) {
        // The end is one past the last texel, so the row's width is the texel count less one: u 32
        // and width 15 end at 48. The screen size stays 15.
        return layout::Sprite{colour,
                              128,
                              texture,
                              r.select1,
                              r.select2,
                              r.u,
                              r.v,
                              r.u + r.width + 1,
                              r.v + r.height + 1,
                              r.x,
                              r.y,
                              depth ? depth : r.depth,
                              r.width,
                              r.height};
      },
      [&](uint8_t* p, const layout::Sprite&) {
        // The same argument picks both the packet's depth and its list, so the maker above and
        // this call must agree that 0 means the row's own.
        layout::place_by_depth(p, depth, layout::kOverlayBucket);
      });
}

// Texture and screen sizes are independent here, so a row can stretch: texels 0 to 63 end at 64
// and may fill a width of 128. Alpha comes from the colour's top byte.
void layout_draw_sprites_rect(uint32_t texture, int32_t count, const LayoutRowRect* rows,
                              uint32_t colour, uint32_t depth) {
  layout::draw(
      count, rows,
      [&](const LayoutRowRect& r) {
        return layout::Sprite{colour,    uint8_t(colour >> 24),
                              texture,   r.select1,
                              r.select2, r.u0,
                              r.v0,      r.u1 + 1,
                              r.v1 + 1,  r.x,
                              r.y,       depth ? depth : r.depth,
                              r.width,   r.height};
      },
      [&](uint8_t* p, const layout::Sprite&) {
        layout::place_by_depth(p, depth, layout::kOverlayBucket);
      });
}

void layout_draw_sprites_coloured(uint32_t texture, int32_t count, const LayoutRowColoured* rows,
                                  uint32_t alpha) {
  layout::draw(
      count, rows,
      [&](const LayoutRowColoured& r) {
        // Worked out once per row, since both the whole colour and its top byte go into the
        // sprite.
        const uint32_t c = row_colour(r.colour, alpha);
        return layout::Sprite{c,
                              uint8_t(c >> 24),
                              texture,
                              r.select1,
                              r.select2,
                              r.u,
                              r.v,
                              r.u + r.width + 1,
                              r.v + r.height + 1,
                              r.x,
                              r.y,
                              r.depth,
                              r.width,
                              r.height};
      },
      place_sorted);
}

void layout_draw_sprites_coloured_scaled(uint32_t texture, int32_t count,
                                         const LayoutRowColouredScaled* rows, uint32_t alpha) {
  layout::draw(
      count, rows,
      [&](const LayoutRowColouredScaled& r) {
        const uint32_t c = row_colour(r.colour, alpha);
        // Texels come from texture_width and texture_height, the screen size from width and
        // height. Those two are signed in this row, and the braces accept them as unsigned only
        // through the casts.
        return layout::Sprite{c,
                              uint8_t(c >> 24),
                              texture,
                              r.select1,
                              r.select2,
                              r.u,
                              r.v,
                              r.u + r.texture_width + 1,
                              r.v + r.texture_height + 1,
                              r.x,
                              r.y,
                              r.depth,
                              uint32_t(r.width),
                              uint32_t(r.height)};
      },
      place_sorted);
}
