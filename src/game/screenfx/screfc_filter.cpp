// The screen filter's frame: the shake slots stepped into display offset C, and the overlay
// passes (colour fill, depth blur, afterimage) written as A+D pairs into one packet.
#include <algorithm>

#include "class/c_motion_services.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "emu/gs/gs_registers.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

// The one filter state: shake requests and the frame functions all reach it through f().
ScreenFilter g_ScreenFilter{};

namespace {
// The second value of a pair repeats the first value of the pair before it, so neighbouring layers
// join without a gap.
constexpr DepthLayerPair kSet0Near[] = {
    {0x50, 0x80}, {0x30, 0x50}, {0x10, 0x30}, {0x08, 0x10}, {0x01, 0x08}};
constexpr DepthLayerPair kSet1Near[] = {{0x70, 0x80}, {0x60, 0x70}, {0x50, 0x60}, {0x40, 0x50},
                                        {0x30, 0x40}, {0x20, 0x30}, {0x10, 0x20}, {0x08, 0x10},
                                        {0x04, 0x08}, {0x02, 0x04}, {0x01, 0x02}};
constexpr DepthLayerPair kSet1Far[] = {{0x02, 0x01}, {0x04, 0x02}, {0x08, 0x04}, {0x10, 0x08},
                                       {0x20, 0x10}, {0x30, 0x20}, {0x40, 0x30}, {0x50, 0x40},
                                       {0x60, 0x50}, {0x70, 0x60}, {0x80, 0x70}};
}  // namespace

// The counts must match the arrays, and both lists of a set together must fit kMaxLayers.
const DepthLayerSet DepthLayerSets[2] = {
    {{kSet0Near, 5}, {nullptr, 0}},
    {{kSet1Near, 11}, {kSet1Far, 11}},
};

namespace {
constexpr uint32_t kSceneSuspended = 0x40000000;  // of the suspend word (state word 0)
// The largest load is the blur's layers: 22 layers x 8 columns x 5 pairs x 16 bytes = 14080 bytes,
// well under this size.
constexpr uint32_t kPacketBytes = 0x8000;
constexpr uint32_t kPacketHead = 32;  // the DMA tag and the GIF tag
constexpr uint32_t kLayerOverlays = 15;
constexpr uint32_t kMaxLayers = 22;  // both lists of the larger set

// The screen in 12.4 fixed point at the drawing offset, and the texture copy's corners.
constexpr uint32_t kLeft = 0x7000, kTop = 0x7900, kRight = 0x9000, kBottom = 0x8700;
constexpr uint64_t kXyOffset = uint64_t(kTop) << 32 | kLeft;
constexpr uint32_t kFarZ = 0xffff, kFog = 0x80;
// UV is in 1/16 texel, so 8 is half a texel and 0x2008, 0xe08 is (512.5, 224.5).
constexpr uint64_t kUvTopLeft = 8 | 8 << 16;
constexpr uint64_t kUvBottomRight = 0x2008 | 0xe08 << 16;
constexpr uint32_t kColumns = 8, kColumnWidth = 64;

// Bit 32 masks depth writes only; depth testing is still governed by TEST.
constexpr uint64_t kZbufOff = uint64_t(1) << 32 | 0x3a000058;
constexpr uint64_t kZbufOn = 0x3a000058;
constexpr uint64_t kTestAlways = 0x30000;
constexpr uint64_t kTestGreater = 0x70000;
constexpr uint64_t kTestNormal = 0x5020b;
constexpr uint64_t kTex1Nearest = 0, kTex1Linear = 0x61;
// In order: (Cs - Cd) x FIX + Cd, (Cd - Cs) x FIX, and (Cs - Cd) x As + Cd. FIX sits from bit 32
// up, and 0x80 counts as 1.0.
constexpr uint64_t kAlphaMix = 0x64, kAlphaSubtract = 0xa1, kAlphaBySource = 0x44;
constexpr uint64_t kPrimFill = 0x246, kPrimCopyBlend = 0x356, kPrimCopy = 0x316;
constexpr uint64_t kPrimMask = 0x206, kPrimLayer = 0x203;
constexpr uint64_t kFillQ = uint64_t(0x37800000) << 32;
constexpr uint64_t kGrey = 0x80808080;
constexpr uint64_t kWorkFrame = 0x80010;  // FBP 16, 512 wide, PSMCT32
// The same memory as kWorkFrame: frame bases count pages and texture bases count blocks, 32 to a
// page, so 16 x 32 = 0x200.
constexpr uint64_t kWorkTexture = uint64_t(6) << 32 | 0x24020200;
// Set mask bits are protected from writing, so colour stays and only alpha changes.
constexpr uint32_t kAlphaOnly = 0x00ffffff;

// The maxima are inclusive, hence 511 and 223 for a 512 x 224 area; the minima stay 0.
constexpr uint64_t region_clamp(uint32_t max_u, uint32_t max_v) {
  return 0xa | uint64_t(max_u & 0x3ff) << 14 | uint64_t(max_v & 0x3ff) << 34;
}
constexpr uint64_t kClampScreen = region_clamp(511, 223);

constexpr uint64_t xyzf(uint32_t x, uint32_t y, uint32_t z) {
  return GsXyzf{}.with_x(x).with_y(y).with_z(z).with_f(kFog).raw;
}
constexpr uint64_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return GsRgbaq{}.with_r(r).with_g(g).with_b(b).with_a(a).raw;
}

ScreenFilter& f() { return g_ScreenFilter; }

// The overlay packet being written; the writer stops at the end of its buffer.
struct Overlay {
  uint8_t* start = nullptr;
  uint8_t* cursor = nullptr;
  uint8_t* end = nullptr;
  void ad(uint8_t reg, uint64_t value) {
    // Once space runs out the cursor sticks at the end, so later pairs are dropped too and
    // screfc_filter_frame can recognise the overflow.
    if (end - cursor < 16) {
      cursor = end;
      return;
    }
    GsAdItem{reg, value}.store(cursor);
    cursor += 16;
  }
};

void full_screen_sprite(Overlay& o) {
  o.ad(gsreg::kXyzf2, xyzf(kLeft, kTop, kFarZ));
  o.ad(gsreg::kXyzf2, xyzf(kRight, kBottom, kFarZ));
}

// A textured sprite from the screen's top-left corner: texel (0.5, 0.5) there, uv_end at
// (x1, y1).
void copy_sprite(Overlay& o, uint64_t uv_end, uint32_t x1, uint32_t y1) {
  // Each UV has to precede its XYZF2, because the position write issues the vertex with the UV
  // current at that moment.
  o.ad(gsreg::kUv, kUvTopLeft);
  o.ad(gsreg::kXyzf2, xyzf(kLeft, kTop, kFarZ));
  o.ad(gsreg::kUv, uv_end);
  o.ad(gsreg::kXyzf2, xyzf(x1, y1, kFarZ));
}

void colour_fill(Overlay& o) {
  const ScreenFilter& s = f();
  // The strength becomes FIX: in the mixing mode 0x40 moves the picture halfway to the fill
  // colour, 0x80 all the way.
  const uint64_t alpha = (s.fill_mode == 1 ? kAlphaSubtract : kAlphaMix) | uint64_t(s.fill_strength)
                                                                               << 32;
  // The sprite must not write its own depth, since the blur layers that may follow test against
  // the scene's depth.
  o.ad(gsreg::kZbuf_2, kZbufOff);
  o.ad(gsreg::kAlpha_2, alpha);
  o.ad(gsreg::kPrim, kPrimFill);
  o.ad(gsreg::kRgbaq, rgba(s.fill_r, s.fill_g, s.fill_b, 0x80) | kFillQ);
  full_screen_sprite(o);
  o.ad(gsreg::kZbuf_2, kZbufOn);
}

void afterimage(Overlay& o) {
  o.ad(gsreg::kZbuf_2, kZbufOff);
  o.ad(gsreg::kXyoffset_2, kXyOffset);
  o.ad(gsreg::kPrim, kPrimCopyBlend);
  o.ad(gsreg::kTest_2, kTestAlways);
  o.ad(gsreg::kClamp_2, kClampScreen);
  o.ad(gsreg::kTex0_2, g_System.frame_buffer_tex[0]);
  o.ad(gsreg::kTex1_2, kTex1Nearest);
  // The texture memory may have been rendered to since it was last sampled, so cached texels are
  // discarded first.
  o.ad(gsreg::kTexflush, 0);
  o.ad(gsreg::kAlpha_2, kAlphaMix | uint64_t(f().afterimage_strength) << 32);
  o.ad(gsreg::kRgbaq, kGrey | uint64_t(0x80) << 32);
  copy_sprite(o, kUvBottomRight, kRight, kBottom);
  o.ad(gsreg::kZbuf_2, kZbufOn);
  // From here the offset, clamp, test and filter go back to their usual values, as later drawing
  // in this context inherits them.
  o.ad(gsreg::kXyoffset_2, sys_draw_env_xyoffset());
  o.ad(gsreg::kClamp_2, 0);
  o.ad(gsreg::kTest_2, kTestNormal);
  o.ad(gsreg::kTex1_2, kTex1Linear);
}

struct BlurLayer {
  const DepthLayerPair* pair;
  uint32_t z;
};

// Every layer of a list whose projected depth lies in the depth buffer's range.
void visible_layers(const DepthLayerList& list, float start, float end, const Vec4& dir,
                    BlurLayer* out, uint32_t& n) {
  // Appends to out and advances n, so a second call continues after the first list's layers.
  // Without a view nothing is added.
  const ScreenFilter& s = f();
  const ViewObject* view = view_object();
  if (!view) return;
  for (uint32_t i = 0; i < list.count; ++i) {
    // Both ends are included: five layers sit at 0, 0.25, 0.5, 0.75 and 1. A single layer sits at
    // the start, avoiding a division by zero.
    const float t = list.count > 1 ? float(i) / float(list.count - 1) : 0.0f;
    const float d = (1.0f - t) * start + end * t;
    const Vec4 p{s.origin->x + d * dir.x, s.origin->y + d * dir.y, s.origin->z + d * dir.z, 1.0f};
    IVec4 screen;
    Vu0ProjectToScreen(screen, view->matrices.world_to_screen, p, 1);
    // The bound on n protects the caller's array; a layer outside the depth range is skipped
    // without ending the search.
    if (screen.z >= 0 && screen.z < 65536 && n < kMaxLayers)
      out[n++] = {&list.pairs[i], uint32_t(screen.z)};
  }
}

// Shrinks the drawn picture into the work surface. It leaves kXyOffset set, which image_expand
// depends on and then restores. Sizes are in pixels: w = 256 puts the right edge at 0x7000 +
// 0x1000 = 0x8000.
void image_reduce(Overlay& o, uint32_t w, uint32_t h) {
  o.ad(gsreg::kFrame_2, kWorkFrame);
  o.ad(gsreg::kTest_2, kTestAlways);
  o.ad(gsreg::kXyoffset_2, kXyOffset);
  o.ad(gsreg::kPrim, kPrimCopy);
  o.ad(gsreg::kClamp_2, kClampScreen);
  o.ad(gsreg::kTex0_2, g_System.frame_buffer_tex[1]);
  o.ad(gsreg::kTex1_2, kTex1Linear);
  o.ad(gsreg::kTexflush, 0);
  o.ad(gsreg::kRgbaq, kGrey);
  copy_sprite(o, kUvBottomRight, kLeft + w * 16, kTop + h * 16);
  o.ad(gsreg::kTest_2, kTestNormal);
  o.ad(gsreg::kTex1_2, kTex1Linear);
}

void image_expand(Overlay& o, GsFrame draw, uint32_t w, uint32_t h) {
  o.ad(gsreg::kFrame_2, draw.with_fbmsk(0).raw);
  o.ad(gsreg::kPrim, kPrimCopyBlend);
  // Keeps linear filtering at the right and bottom edges from picking up texels outside the
  // reduced image.
  o.ad(gsreg::kClamp_2, region_clamp(w - 1, h - 1));
  o.ad(gsreg::kTex0_2, kWorkTexture);
  o.ad(gsreg::kTexflush, 0);
  o.ad(gsreg::kAlpha_2, kAlphaBySource);
  o.ad(gsreg::kRgbaq, kGrey);
  copy_sprite(o, uint64_t((w * 16 + 8) & 0x3fff) | uint64_t((h * 16 + 8) & 0x3fff) << 16, kRight,
              kBottom);
  o.ad(gsreg::kXyoffset_2, sys_draw_env_xyoffset());
  o.ad(gsreg::kClamp_2, 0);
}

// Builds a blur weight in the frame's alpha by laying depth layers from near to far, then shrinks
// the picture and stretches it back over itself, blended by source alpha.
void depth_blur(Overlay& o) {
  const ScreenFilter& s = f();
  const Camera* cam = cam_game_camera();
  // Leaves before any register is written, so a missing origin or camera or a bad set index adds
  // nothing to the packet.
  if (!s.origin || !cam || s.layer_set > 1) return;
  const DepthLayerSet& set = DepthLayerSets[s.layer_set];
  Vec4 dir;
  Vu0NormalizeVector(dir, Vec4{cam->target.x - cam->eye.x, cam->target.y - cam->eye.y,
                               cam->target.z - cam->eye.z, 0.0f});

  BlurLayer layers[kMaxLayers];
  uint32_t n = 0;
  // Near goes before far because layers are drawn in array order and later ones overwrite earlier
  // ones.
  visible_layers(set.near_list, s.near_start, s.near_end, dir, layers, n);
  visible_layers(set.far_list, s.far_start, s.far_end, dir, layers, n);
  uint32_t start_alpha = set.far_list.count ? set.far_list.pairs[set.far_list.count - 1].alpha : 0;
  // Pixels in front of the first visible layer are reached by no layer, so they keep this starting
  // value.
  if (n > 0) start_alpha = layers[0].pair->front;

  const GsTex0 drawn{g_System.frame_buffer_tex[1]};
  // Converts a block address to a page address, for example block 256 to page 8.
  const GsFrame draw = GsFrame{}.with_fbp(drawn.tbp0() / 32).with_fbw(512 / 64);
  o.ad(gsreg::kFrame_2, draw.with_fbmsk(kAlphaOnly).raw);
  o.ad(gsreg::kTest_2, kTestAlways);
  o.ad(gsreg::kZbuf_2, kZbufOff);
  o.ad(gsreg::kPrim, kPrimMask);
  o.ad(gsreg::kRgbaq, rgba(0x80, 0x80, 0x80, start_alpha));
  full_screen_sprite(o);
  // Larger depth values are nearer, so a layer passes where the scene lies behind it. Each pixel
  // ends with the alpha of the last layer in front of it.
  o.ad(gsreg::kTest_2, kTestGreater);
  o.ad(gsreg::kPrim, kPrimLayer);
  // One large triangle per column under a scissor: eight a layer.
  for (uint32_t l = 0; l < n; ++l)
    for (uint32_t c = 0; c < kColumns; ++c) {
      const uint32_t x0 = c * kColumnWidth;
      o.ad(gsreg::kScissor_2, GsScissor{}
                                  .with_scax0(x0)
                                  .with_scax1(x0 + kColumnWidth - 1)
                                  .with_scay0(0)
                                  .with_scay1(223)
                                  .raw);
      o.ad(gsreg::kRgbaq, rgba(0x80, 0x80, 0x80, layers[l].pair->alpha));
      // The legs are 1280 and 560 pixels long; the far screen corner gives 512/1280 + 224/560 =
      // 0.8, below 1, so the triangle covers the whole screen.
      o.ad(gsreg::kXyzf2, xyzf(kLeft, kTop, layers[l].z));
      o.ad(gsreg::kXyzf2, xyzf(0xc000, kTop, layers[l].z));
      o.ad(gsreg::kXyzf2, xyzf(kLeft, 0x9c00, layers[l].z));
    }
  // Without this the copies below would be cut to the last column, x 448 to 511.
  o.ad(gsreg::kScissor_2, GsScissor{}.with_scax1(511).with_scay1(223).raw);
  image_reduce(o, s.reduced_width, s.reduced_height);
  image_expand(o, draw, s.reduced_width, s.reduced_height);
  o.ad(gsreg::kZbuf_2, kZbufOn);
  o.ad(gsreg::kTest_2, kTestNormal);
}

// cnt tag with VIF NOP + DIRECT over the whole packet, one PACKED A+D GIF tag, the end tag at
// the cursor.
DmaTag* close_overlay(Overlay& o) {
  // Counts 16-byte units with both tags included. A colour fill alone writes 7 pairs: n is 9, the
  // DMA count 8 and the GIF loop count 7.
  const uint32_t n = uint32_t(o.cursor - o.start) / 16;
  DmaTag head = DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(n - 1).with_vif1((n - 1) | 0x50000000);
  std::memcpy(o.start, &head, sizeof head);
  GifTag{}
      .with_nloop(n - 2)
      .with_eop(true)
      .with_nreg(1)
      .with_flg(GifFlg::Packed)
      .with_reg(0, gsreg::kAd)
      .store(o.start + 16);
  const DmaTag end = DmaTag{}.with_id(DmaTagId::End);
  std::memcpy(o.cursor, &end, sizeof end);
  return reinterpret_cast<DmaTag*>(o.cursor);
}
}  // namespace

// Returns false and clears the slot when its time is up, leaving x and y untouched. The countdown
// comes first, so a one-frame shake ends without moving anything.
bool screfc_shake_slot_step(ScreenShakeSlot& slot, int16_t& x, int16_t& y) {
  if (slot.remaining > 0) --slot.remaining;
  if (slot.remaining == 0) {
    slot = ScreenShakeSlot{};
    return false;
  }
  // The amplitude fades linearly: 0x400 over 8 frames gives 1024 x 7 / 8 >> 8 = 3 on the first
  // step. An endless slot has -1 for both values, a ratio of 1, so it never fades.
  const int32_t r = slot.remaining, d = slot.duration ? slot.duration : 1;
  x = int16_t((int32_t(slot.x_amplitude) * r / d) >> 8);
  y = int16_t((int32_t(slot.y_amplitude) * r / d) >> 8);
  return true;
}

void screfc_shake_request(uint8_t mode, uint16_t x_amplitude, uint16_t y_amplitude,
                          int16_t frames) {
  ScreenFilter& s = f();
  uint32_t pick = kShakeSlots;
  for (uint32_t i = 0; i < kShakeSlots && pick == kShakeSlots; ++i)
    if (s.slots[i].active == 0) pick = i;
  if (pick == kShakeSlots) {
    // All busy: the slot nearest its end, slot 0 unless another has less time left; endless
    // slots other than slot 0 are never taken.
    pick = 0;
    int16_t best = s.slots[0].remaining;
    for (uint32_t i = 1; i < kShakeSlots; ++i) {
      const int16_t r = s.slots[i].remaining;
      // If slot 0 is endless, best is -1 and nothing can be lower, so slot 0 is the one replaced.
      if (r >= 0 && r < best) best = r, pick = i;
    }
  }
  // Zero frames asks for an endless shake, stored as -1, which the step function never counts
  // down.
  const int16_t length = frames == 0 ? int16_t(-1) : frames;
  s.slots[pick] = {1, std::min(x_amplitude, kShakeAmplitudeMax),
                   std::min(y_amplitude, kShakeAmplitudeMax), length, length};
  if (s.flags & kFilterShaking) s.sign_mode = mode;
  s.flags |= kFilterShaking;
}

void screfc_shake_update(int16_t& x, int16_t& y) {
  ScreenFilter& s = f();
  int16_t big_x = 0, big_y = 0;
  bool running = false;
  for (ScreenShakeSlot& slot : s.slots) {
    if (slot.active == 0) continue;
    int16_t sx = 0, sy = 0;
    if (!screfc_shake_slot_step(slot, sx, sy)) continue;
    running = true;
    // Overlapping shakes do not add up; the strongest on each axis wins.
    big_x = std::max(big_x, sx);
    big_y = std::max(big_y, sy);
  }
  if (!running) s.flags &= ~kFilterShaking;
  x = big_x == 0 ? 0 : (s.sign_mode & 1) ? big_x : int16_t(-big_x);
  y = big_y == 0 ? 0 : (s.sign_mode & 2) ? big_y : int16_t(-big_y);
  // Inverted on every second frame: s, s, -s, -s over four frames.
  if (g_System.buffer_index != 0) s.sign_mode = uint8_t(~s.sign_mode);
}

void screfc_shake_apply() {
  // While suspended, the slots do not count down and the display offset is left as it was.
  if (state_word_0() & kSceneSuspended) return;
  int16_t x = 0, y = 0;
  if (f().flags & kFilterShaking) screfc_shake_update(x, y);
  // Also runs with no shake active, writing (0, 0) so the picture returns to its place.
  sys_set_display_offset_c(x, y);
}

void screfc_filter_reset() {
  f().flags &= ~(kFilterColourFill | kFilterDepthBlur | kFilterAfterimage);
  screfc_shake_stop();
}

void screfc_filter_frame() {
  if (sys_skip_draw() || (state_word_0() & kSceneSuspended)) return;
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kPacketBytes));
  if (!p) return;
  Overlay o{p, p + kPacketHead, p + kPacketBytes};
  const uint32_t flags = f().flags;
  // The order matters: the blur samples a picture that already has the fill, and the afterimage
  // goes over both.
  if (flags & kFilterColourFill) colour_fill(o);
  if (flags & kFilterDepthBlur) depth_blur(o);
  if (flags & kFilterAfterimage) afterimage(o);
  // An empty or overflowed packet is never linked. A cursor short of the end also guarantees the
  // 16 bytes close_overlay needs for the end tag.
  if (o.cursor == p + kPacketHead || o.cursor >= o.end) return;
  // The overlays work on the finished 3D picture: linked now, they come ahead of the 2D overlay
  // list that the frame flushes into layer 15 next.
  ot_link_chain(reinterpret_cast<DmaTag*>(p), close_overlay(o), kLayerOverlays);
}
