// The water surfaces' frame chain: the area's surface choice, the first pass by surface kind,
// the second by draw mode (mode 4 is the mirror pass, scene_mirror.cpp) and each end packet.
#include "game/stage/scene_water.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/vif/vif1.h"
#include "game/stage/area_state.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"
#include "game/stage/view.h"
#include "game/stage/water.h"

namespace sp = scene_packets;

namespace {

constexpr uint32_t kSurfaceLimit = 256;
constexpr uint32_t kBytesPerSurface = 2048;
constexpr uint32_t kChainSpare = 256;
constexpr uint64_t kTexa7f = 0x7f;
constexpr uint64_t kAlphaSub = 0x44, kAlphaAdd = 0x48, kAlphaFix = 0x64 | (0x80ull << 32);
constexpr uint64_t kClampRepeat = 0, kClampEdge = 5;
// The patch of surface 0 in areas 0x504 and 0x054.
constexpr uint32_t kPatchCol0 = 18, kPatchCol1 = 24;
constexpr uint32_t kHoleRow0 = 42, kHoleRow1 = 45;
constexpr uint32_t kHideRow0 = 41, kHideRow1 = 43, kShowRow1 = 46;
constexpr uint32_t kColourShown = 0x80000000u;
constexpr int kLineNoTexture = 9203;

uint32_t vif_flush() { return VifCode::make(VifCmd::Flush).raw; }

// Rows r0..r1, columns c0..c1 of the grid's N x M tables, when the grid holds them.
template <typename F>
void patch_cells(const WaterGrid& g, uint32_t r0, uint32_t r1, F f) {
  if (g.columns <= kPatchCol1 || g.rows <= r1) return;
  for (uint32_t r = r0; r <= r1; ++r)
    for (uint32_t c = kPatchCol0; c <= kPatchCol1; ++c) f(r * g.columns + c);
}

void patch_show(WaterSurface* s, bool show) {
  WaterGrid& g = s->grid;
  auto* cells = emu::to_ptr<WaterCell>(g.cells);
  auto* colours = emu::to_ptr<uint32_t>(g.colours);
  if (cells == nullptr || colours == nullptr) return;
  patch_cells(g, kHoleRow0, kHoleRow1, [&](uint32_t i) { cells[i].no_draw = show ? 0 : 1; });
  if (show)
    patch_cells(g, kHideRow0, kShowRow1, [&](uint32_t i) { colours[i] |= kColourShown; });
  else
    patch_cells(g, kHideRow0, kHideRow1, [&](uint32_t i) { colours[i] &= ~kColourShown; });
}

// Whether surface n is drawn this frame, by the area's rule.
bool surface_drawn(uint16_t area, uint32_t n, WaterSurface* s, const Vec4& eye) {
  const bool ready = water_grid_ready(s);
  switch (area) {
    case 0x504:
    case 0x054: {
      const bool inside = eye.x < 700 && eye.y < 450 && eye.z < 2000;
      if (n == 0) patch_show(s, !inside);
      if (!inside && n == 1) return false;
      return ready;
    }
    case 0x503:
    case 0x053:
      if (eye.x > 650 && eye.z < 500) return n != 1;
      return !(n == 0 && eye.z > 500);
    case 0x805:
      return eye.z < 12000 ? n < 2 : n >= 2;
    default:
      return ready;
  }
}

// TEX0 of a texture key (area id in the top byte, id below); false when it is not registered.
bool key_tex0(uint32_t key, uint64_t* tex0) {
  const TextureRecord* t = vram_find_texture(key >> 24, key & 0xffffff);
  if (t == nullptr) {
    DbgReportOnce("c_scrfx", kLineNoTexture);
    return false;
  }
  *tex0 = vram_tex_regs(t, 0, 0);
  return true;
}

void textured(PacketBuilder* b, uint32_t key, uint64_t clamp, uint64_t alpha, uint32_t mode) {
  uint64_t tex0 = 0;
  const bool have = key_tex0(key, &tex0);
  const GsAdItem with[] = {{gsreg::kTex0_1, tex0},
                           {gsreg::kClamp_1, clamp},
                           {gsreg::kTexa, kTexa7f},
                           {gsreg::kAlpha_1, alpha}};
  // Without its texture the pass keeps the registers it had but its own mode and blend.
  if (have)
    sp::ad(b, with, 4);
  else
    sp::ad(b, with + 1, 3);
  sp::mode(b, mode);
}

void first_pass(PacketBuilder* b, const WaterSurface* s, const WaterGridPackets& p) {
  switch (s->kind) {
    case 2:
    case 5:
    case 6: {
      sp::call(b, p.begin);
      sp::call(b, p.texture);
      sp::mode(b, s->kind == 2 ? 0 : 6);
      const GsAdItem alpha{gsreg::kAlpha_1, s->kind == 6 ? kAlphaFix : kAlphaSub};
      sp::ad(b, &alpha, 1);
      sp::call(b, p.draw);
      break;
    }
    case 3:
    case 4:
      textured(b, s->texture_key[0], kClampRepeat, kAlphaSub, s->kind == 3 ? 2 : 1);
      sp::call(b, p.draw);
      break;
    default:
      break;
  }
  sp::vif(b, vif_flush());
}

void second_pass(PacketBuilder* b, const WaterSurface* s, const WaterGridPackets& p,
                 uint32_t buffer) {
  switch (s->draw_mode) {
    case 1:
    case 3:
      textured(b, s->texture_key[1], kClampEdge, kAlphaAdd, s->draw_mode == 1 ? 0 : 1);
      sp::call(b, p.draw);
      break;
    case 2:
    case 5:
      textured(b, s->texture_key[1], kClampRepeat, kAlphaSub, s->draw_mode == 2 ? 5 : 8);
      sp::call(b, p.draw);
      break;
    case 4:
      scene_mirror_pass(b, s, p, buffer);
      break;
    default:
      break;
  }
}

}  // namespace

Vec4 scene_camera_eye() {
  const ViewObject* v = view_object();
  if (v == nullptr) return Vec4{};
  // The view matrix is a rotation and a translation: the eye is where it maps to the origin.
  const Mat4& m = v->matrices.world_to_view;
  const Vec4& t = m.row[3];
  Vec4 eye{};
  for (int i = 0; i < 3; ++i)
    eye[size_t(i)] = -(t.x * m.row[i].x + t.y * m.row[i].y + t.z * m.row[i].z);
  eye.w = 1.0f;
  return eye;
}

void scene_waters_draw(StageScene* scene, uint32_t buffer, uint32_t layer) {
  auto* list = emu::to_ptr<WaterSurface>(scene->waters);
  if (list == nullptr) return;
  uint32_t count = 0;
  while (count < kSurfaceLimit && list[count].kind != 0) ++count;
  PacketBuilder b;
  if (!sp::open(&b, count * kBytesPerSurface + kChainSpare)) return;
  const uint16_t area = g_AreaState.area;
  const Vec4 eye = scene_camera_eye();
  for (uint32_t n = 0; n < count; ++n) {
    WaterSurface* s = &list[n];
    sp::vif(&b, vif_flush());
    if (!surface_drawn(area, n, s, eye)) continue;
    const WaterGridPackets p = water_grid_packets(s, buffer);
    // A grid that was never laid out has no packets to call.
    if (p.begin == 0 || p.draw == 0 || p.end == 0) continue;
    first_pass(&b, s, p);
    second_pass(&b, s, p, buffer);
    sp::call(&b, p.end);
  }
  DmaTag *first = nullptr, *closing = nullptr;
  sp::close(&b, &first, &closing);
  ot_link_chain(first, closing, layer);
}
