// The screen chain: the live screen drops between their begin and end packets (then the
// display's offset and frame restored), the scan lines and the band; linked at layer 13 even
// when it holds only its end tag.
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"

namespace sp = scene_packets;

namespace {
constexpr uint32_t kBytesPerDrop = 6 * 16;
constexpr uint32_t kChainBytes = 1024;
}  // namespace

void scene_screen_chain(StageScene* s, uint32_t buffer) {
  const uint32_t b = buffer & 1;
  const uint32_t drops = scrfx_drop_count();
  PacketBuilder pb;
  if (!sp::open(&pb, drops * kBytesPerDrop + kChainBytes)) return;
  if (drops > 0 && s->screen.drop_begin[b] != 0 && s->screen.drop_end[b] != 0) {
    sp::call(&pb, s->screen.drop_begin[b]);
    scrfx_drops_draw(&pb);
    sp::call(&pb, s->screen.drop_end[b]);
    const GsAdItem restore[] = {{gsreg::kXyoffset_1, sysgs::kXyOffset},
                                {gsreg::kFrame_1, scene_display_frame(b)}};
    sp::ad(&pb, restore, 2);
  }
  if (s->band && s->screen.scan_lines[b] != 0) {
    sp::call(&pb, s->screen.scan_lines[b]);
    scrfx_band_draw(&pb);
  }
  DmaTag *first = nullptr, *closing = nullptr;
  sp::close(&pb, &first, &closing);
  ot_link_chain(first, closing, kSceneScreenLayer);
}
