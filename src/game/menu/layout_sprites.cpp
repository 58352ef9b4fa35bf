// The scaled rows' routine, alone in its file so that a test program can record the calls in its
// place.
#include "game/menu/layout.h"
#include "game/menu/layout_packet.h"

void layout_draw_sprites(uint32_t texture, int32_t count, const LayoutRow* rows, uint32_t colour,
                         uint32_t depth) {
  layout::draw(
      count, rows,
      [&](const LayoutRow& r) {
        return layout::Sprite{colour,
                              uint8_t(colour >> 24),
                              texture,
                              r.select1,
                              r.select2,
                              r.u,
                              r.v,
                              r.u + r.texture_width + 1,
                              r.v + r.texture_height + 1,
                              r.x,
                              r.y,
                              depth ? depth : r.depth,
                              uint32_t(r.width),
                              uint32_t(r.height)};
      },
      [&](uint8_t* p, const layout::Sprite&) {
        layout::place_by_depth(p, depth, layout::kSortedBucket);
      });
}
