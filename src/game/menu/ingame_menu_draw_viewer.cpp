// The document viewer's extras over its picture: the page markers and the scroll arrows that
// the scroll logic switches on (bits 0x10 << k of the menu flags) and lights while pressed
// (bits 1 << k).
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/layout_packet.h"

namespace {

constexpr uint32_t kMarkerDepth = 0xfffa;
constexpr uint32_t kFaceLit = 0x80c0f000, kFace = 0x80709000;
constexpr uint32_t kOutlines[2] = {0x40304000, 0x20000000};
constexpr uint32_t kDepths[3] = {0xfffd, 0xfffc, 0xfffb};
constexpr uint32_t kTriangleHeader = 0x4c2a204b, kTriangleBytes = 48;
constexpr int32_t kMarkerCell = 16, kMarkerGap = 4;

// Page markers by document kind: {count, placement 0 horizontal, 1 with the scroll,
// 2 vertical}. The documents' page layouts belong to the data set; each document shows one
// marker along the bottom until its pages are known.
struct PageMarkers {
  uint8_t count, placement;
};
PageMarkers page_markers(uint8_t /*language*/, int32_t /*kind*/) { return {1, 0}; }

// The arrows' triangles, up, down, left, right, as offsets of a tip and two base corners from
// their centre; the outlines are the face grown by 3 and 6 pixels.
struct Arrow {
  int16_t cx, cy;
  int8_t tip[2], left[2], right[2];
};
constexpr Arrow kArrows[4] = {
    {256, 56, {0, -12}, {-12, 12}, {12, 12}},
    {256, 392, {0, 12}, {12, -12}, {-12, -12}},
    {20, 224, {-12, 0}, {12, 12}, {12, -12}},
    {492, 224, {12, 0}, {-12, -12}, {-12, 12}},
};

uint64_t xyz(int32_t x, int32_t y, uint32_t z) {
  return (uint64_t((x + 1792) * 16) & 0xffff) | (uint64_t((y + 3872) * 8) & 0xffff) << 16 |
         uint64_t(z) << 32;
}

void triangle(uint8_t* p, const Arrow& a, int32_t grow, uint32_t colour, uint32_t depth) {
  auto put32 = [&](int at, uint32_t v) { std::memcpy(p + at, &v, 4); };
  auto put64 = [&](int at, uint64_t v) { std::memcpy(p + at, &v, 8); };
  auto corner = [&](const int8_t* c) {
    const int32_t gx = c[0] > 0 ? grow : (c[0] < 0 ? -grow : 0);
    const int32_t gy = c[1] > 0 ? grow : (c[1] < 0 ? -grow : 0);
    return xyz(a.cx + c[0] + gx, a.cy + c[1] + gy, depth);
  };
  std::memset(p, 0, kTriangleBytes);
  put32(0, kPrimLinkFlag);
  put32(4, kTriangleHeader);
  for (int at : {8, 16, 20}) put32(at, colour);
  put64(24, corner(a.tip));
  put64(32, corner(a.left));
  put64(40, corner(a.right));
  prim_list_insert(&g_PrimLists[kPrimListMain], p, layout::kSortedBucket);
}

void markers_draw(const IngameMenu& m) {
  const PageMarkers pm = page_markers(g_System.language_code, m.item);
  if (pm.count == 0) return;
  auto* block = static_cast<uint8_t*>(sys_packet_alloc(pm.count * layout::kPacketBytes));
  if (!block) return;
  const int32_t span = pm.count * (kMarkerCell + kMarkerGap) - kMarkerGap;
  for (int32_t i = 0; i < pm.count; ++i) {
    int32_t x = 256 - span / 2 + i * (kMarkerCell + kMarkerGap), y = 416;
    if (pm.placement == 1) x += m.scroll;
    if (pm.placement == 2) {
      x = 488;
      y = 224 - span / 2 + i * (kMarkerCell + kMarkerGap);
    }
    const int32_t u = (i & 1) * kMarkerCell;
    uint8_t* p = block + i * layout::kPacketBytes;
    layout::fill(
        p, layout::Sprite{0x80808080, 128, menu_viewer_addr(), 0, 0, u, 0, u + kMarkerCell + 1,
                          kMarkerCell + 1, uint32_t(x), y, kMarkerDepth, kMarkerCell, kMarkerCell});
    prim_list_insert(&g_PrimLists[kPrimListOverlay], p, layout::kOverlayBucket);
  }
}

}  // namespace

void doc_viewer_draw() {
  const IngameMenu& m = g_IngameMenu;
  markers_draw(m);
  for (int k = 0; k < 4; ++k) {
    if (!(m.flags & (0x10u << k))) continue;
    auto* p = static_cast<uint8_t*>(sys_packet_alloc(3 * kTriangleBytes));
    if (!p) return;
    triangle(p, kArrows[k], 0, (m.flags & (1u << k)) ? kFaceLit : kFace, kDepths[0]);
    triangle(p + kTriangleBytes, kArrows[k], 3, kOutlines[0], kDepths[1]);
    triangle(p + 2 * kTriangleBytes, kArrows[k], 6, kOutlines[1], kDepths[2]);
  }
}
