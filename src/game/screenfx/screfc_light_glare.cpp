// LIGHT GLARE: a glow fan around a light in the world, drawn over the finished frame and scaled
// by how much of a small box around the light on screen is not hidden by nearer geometry. The
// packet is recorded once per frame buffer; every frame rewrites its box and fan positions.
#include <cmath>
#include <numbers>

#include "base/calc.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "game/screenfx/screenfx_services.h"
#include "sdk/vu0_convert.h"

namespace {
constexpr const char* kModule = "c_screfc";

// The module's parameters, by offset in the record.
constexpr uint32_t kPositionAt = 16, kCentreColourAt = 32, kRimColourAt = 36, kSizeAt = 40;
constexpr uint32_t kCurveValuesAt = 52, kCurveKeysAt = 68, kCurveCountAt = 84;
constexpr uint32_t kRimCountAt = 92, kBoxAt = 96, kWaveDepthAt = 100, kPhaseSpeedAt = 104;
constexpr uint32_t kWaveFrequencyAt = 108, kInnerFrequencyAt = 112, kBlendAt = 120;
constexpr uint32_t kPhaseAt = 128;

constexpr int32_t kCurvePoints = 16;
// The rim count that fills a cache record: 7 box and centre positions and n + 1 rim vertices.
constexpr int32_t kRimMax = int32_t(kScreenEffectPatches) - 8;
constexpr uint32_t kRimVertices = uint32_t(kRimMax) + 1;

// Screen corners in 12.4 fixed point at the drawing offset, and the screen in the same units.
constexpr int64_t kLeft = 0x7000, kTop = 0x7900;
constexpr int64_t kScreenW = 0x2000, kScreenH = 0xe00;
constexpr float kGsLeft = 1792.0f, kGsTop = 1936.0f, kGsRange = 4096.0f;
constexpr uint32_t kScreenHeight = 224;

// The GS memory the packet works in: two 512-wide PSMCT16S surfaces (17 and 16) and two
// 64-wide PSMCT32 surfaces (64 and 44) for the reduction.
constexpr uint64_t kFrameSurface17 = 0x0a080011, kFrameSurface16 = 0x0a080010;
constexpr uint64_t kFrameReduce = 0x10000;  // 64 wide, PSMCT32: OR the base
constexpr uint32_t kReduceA = 64, kReduceB = 44;
constexpr uint64_t kZbufNoWrite = uint64_t(1) << 32 | 0x3a000058;
constexpr uint64_t kTestAlways = 0x30000, kTestDepthGequal = 0x50000;
constexpr uint64_t kScissorScreen = GsScissor{}.with_scax1(511).with_scay1(223).raw;
constexpr uint64_t kPrimSprite = 0x306, kPrimTexturedSprite = 0x316, kPrimFan = 0x35d;
constexpr uint32_t kTex0Surface17 = 0x24a20220, kTex0Surface16 = 0x24a20200;
constexpr uint32_t kTex0CopyHigh = 0x2000000e;  // alpha from the texture, decal, load 1
constexpr uint32_t kTex0ReduceLow = 0x58004000, kTex0ReduceHigh = 0x2000000d;
constexpr uint32_t kTex0FanLow = 2048 | 0x59b04000;  // surface 64 as PSMT8H: alpha indexes
constexpr uint32_t kTex0FanHigh = 0x20000005;        // the table, modulate, load 1
constexpr uint64_t kTexaAlphaBit = uint64_t(0xff) << 32;
constexpr uint64_t kTexaHalf = uint64_t(0x80) << 32 | 0x80;
constexpr uint64_t kClampStretch = 0x37c007fc00aull, kClampReduce = 0x3c0003c00aull;
constexpr uint64_t kTex1Linear = 0x60;
constexpr uint64_t kRenderCopy = uint64_t(13) << 56;  // render command 13: TEX0 surface to FRAME
constexpr uint64_t kFixHalf = uint64_t(0x80) << 32;
constexpr uint64_t kCentreTexel = 8 | 8 << 16;
constexpr uint64_t kReduceEndTexel = 0x108 | 0x108 << 16;
constexpr uint32_t kFbmskAlpha = 0xff000000;

constexpr uint64_t xyz(int64_t x, int64_t y, uint32_t z) {
  return GsXyz{}.with_x(uint32_t(x)).with_y(uint32_t(y)).with_z(z).raw;
}
constexpr uint64_t uv(int64_t u, int64_t v) {
  return uint64_t(u & 0x3fff) | uint64_t(v & 0x3fff) << 16;
}
constexpr uint64_t tex0(uint32_t low, uint32_t high) { return uint64_t(high) << 32 | low; }

ScreenEffectList& L() { return *screfc_list(); }

// The once-per-module report of a clamped count: bit `slot` of the half `which` of the mask.
void report_clamp(const ScreenEffectModule* m, uint32_t which, const char* what, int32_t from,
                  int32_t to, int line) {
  ScreenEffectList& l = L();
  const auto slot = m - l.slots;
  if (slot >= 0 && slot < int32_t(kScreenEffectSlots)) {
    const uint32_t bit = 1u << (16 * which + uint32_t(slot));
    if (l.glare_clamp_reported & bit) return;
    l.glare_clamp_reported |= bit;
    DbgPrintf("light glare %d: %s %d -> %d\n", int(slot), what, int(from), int(to));
  }
  DbgReportOnce(kModule, line);
}

// The rim count, kept to what a cache record's patch positions hold and what divides a turn.
int32_t rim_count(const ScreenEffectModule* m) {
  const int32_t n = m->at<int32_t>(kRimCountAt);
  const int32_t kept = n < 1 ? 1 : n > kRimMax ? kRimMax : n;
  if (kept != n) report_clamp(m, 0, "rim count", n, kept, __LINE__);
  return kept;
}

// The curve's points lie in 16 bytes of values and 16 of keys.
int32_t curve_count(const ScreenEffectModule* m) {
  const int32_t n = m->at<int32_t>(kCurveCountAt);
  if (n <= kCurvePoints) return n;
  report_clamp(m, 1, "curve count", n, kCurvePoints, __LINE__);
  return kCurvePoints;
}

// Everything that is rewritten each frame, in patch order.
struct GlareValues {
  uint64_t clear0 = 0, clear1 = 0;  // XYZ3, XYZ2 at depth 0
  uint64_t test0 = 0, test1 = 0;    // XYZ3, XYZ2 at the light's depth
  uint64_t uv0 = 0, uv1 = 0;
  uint64_t centre = 0;
  uint32_t rims = 0;
  uint64_t rim[kRimVertices] = {};
};

// The light on screen: 12.4 fixed point at the drawing offset, its depth and 1/w.
struct Light {
  bool in_view = false;
  int64_t x = 0, y = 0;
  uint32_t z = 0;
  float q = 0.0f;
};

Light light_of(const ScreenEffectModule* m) {
  IVec4 s;
  Light l;
  l.in_view = calc_trans_pers_q(s, m->at<Vec4>(kPositionAt), &l.q) != 0;
  l.x = s.x;
  l.y = s.y;
  l.z = uint32_t(s.z < 0 ? 0 : s.z);
  return l;
}

struct Box {
  int64_t x0, y0, x1, y1;
};

// The test box around the light, in 1/16 pixels, kept on the 512 x 224 screen.
Box test_box(int64_t px, int64_t py, int64_t w) {
  const int64_t hw = w >> 1, hh = w >> 2;
  Box b{(px - hw) * 16, (py - hh) * 16, (px + hw) * 16, (py + hh) * 16};
  if (b.x0 < 0) b.x0 = 0;
  if (b.y0 < 0) b.y0 = 0;
  if (b.x1 <= 0) b.x1 = hw * 32;
  if (b.y1 <= 0) b.y1 = hh * 32;
  if (b.x0 >= kScreenW) b.x0 = (256 - hw) * 32;
  if (b.y0 >= kScreenH) b.y0 = (112 - hh) * 32;
  if (b.x1 > kScreenW) b.x1 = kScreenW;
  if (b.y1 > kScreenH) b.y1 = kScreenH;
  return b;
}

void fill_box(GlareValues& v, const Light& l, const ScreenEffectModule* m) {
  const Box b = test_box((l.x - kLeft) / 16, (l.y - kTop) / 16, m->at<int32_t>(kBoxAt));
  v.clear0 = xyz(b.x0 + kLeft, b.y0 + kTop, 0);
  v.clear1 = xyz(b.x1 + kLeft, b.y1 + kTop, 0);
  v.test0 = xyz(b.x0 + kLeft, b.y0 + kTop, l.z);
  v.test1 = xyz(b.x1 + kLeft, b.y1 + kTop, l.z);
  v.uv0 = uv(b.x0, b.y0);
  v.uv1 = uv(b.x1, b.y1);
}

// The fan's frame: the light as a share of the screen (px / 512, py / 256), its radius and the
// vertical scale.
struct FanFrame {
  float fx, fy, r, h;
};

FanFrame fan_frame(const Light& l, const ScreenEffectModule* m) {
  return {float(l.x - kLeft) / 8192.0f, float(l.y - kTop) / 4096.0f, m->at<float>(kSizeAt) * l.q,
          float(1u << screfc_log2_size(kScreenHeight))};
}

bool fan_fits(const FanFrame& f) {
  return !((f.fx - f.r) * 512.0f + kGsLeft < 0.0f || (f.fy - f.r) * f.h + kGsTop < 0.0f ||
           (f.fx + f.r) * 512.0f + kGsLeft > kGsRange || (f.fy + f.r) * f.h + kGsTop > kGsRange);
}

uint64_t fan_vertex(float x, float y, float h) {
  return xyz(Vu0TruncToInt((x * 512.0f + kGsLeft) * 16.0f), Vu0TruncToInt((y * h + kGsTop) * 16.0f),
             0);
}

// The centre and the n + 1 rim vertices with the phase as it stands.
void fill_fan(GlareValues& v, const FanFrame& f, const ScreenEffectModule* m, int32_t n) {
  v.centre = fan_vertex(f.fx, f.fy, f.h);
  const float phase = m->at<float>(kPhaseAt), depth = m->at<float>(kWaveDepthAt);
  const float frequency = m->at<float>(kWaveFrequencyAt);
  const float inner = m->at<float>(kInnerFrequencyAt);
  const float step = 2.0f * std::numbers::pi_v<float> / float(n);
  v.rims = uint32_t(n) + 1;
  for (int32_t i = 0; i < n; ++i) {
    const float a = 0.05f + float(i) * step;
    const float radius =
        (1.0f - std::sin((a + phase) * std::cos(7.0f * a * inner) * frequency) * depth) * f.r;
    v.rim[i] = fan_vertex(radius * std::cos(a) + f.fx, radius * std::sin(a) + f.fy, f.h);
  }
  // The last vertex closes the fan on the first.
  v.rim[n] = v.rim[0];
}

void advance_phase(ScreenEffectModule* m) {
  m->put<float>(kPhaseAt, m->at<float>(kPhaseAt) + m->at<float>(kPhaseSpeedAt));
}

uint64_t blend(uint32_t mode) {
  switch (mode) {
    case 1:
      return 0x42;  // Cd - Cs x As
    case 2:
      return 0x44;  // (Cs - Cd) x As + Cd
    case 3:
      return 0x46;  // Cd - Cd x As
    default:
      return 0x48;  // Cs x As + Cd
  }
}

// The recording's writer: A+D pairs at the cursor, the patched ones with their positions.
struct Recorder {
  ScreenEffectList& l;
  void put(uint8_t reg, uint64_t value) { screfc_ad(reg, value); }
  void patch(uint8_t reg, uint64_t value) {
    ScreenEffectCacheRecord* r = screfc_record_of(l.packet.record);
    if (r && r->patch_count < kScreenEffectPatches)
      r->patches[r->patch_count++] = uint16_t((l.packet.cursor - r->patched) / 16);
    put(reg, value);
  }
};

void record_box(Recorder& w, const GlareValues& v) {
  w.put(gsreg::kFrame_2, kFrameSurface17);
  w.put(gsreg::kPrim, kPrimSprite);
  w.put(gsreg::kRgbaq, 0);
  w.put(gsreg::kZbuf_2, kZbufNoWrite);
  w.put(gsreg::kTest_2, kTestAlways);
  w.put(gsreg::kScissor_2, kScissorScreen);
  w.patch(gsreg::kXyz3, v.clear0);
  w.patch(gsreg::kXyz2, v.clear1);
  w.put(gsreg::kTexflush, 0);
  // Box pixels where the light is not behind the scene's depth turn white, alpha set.
  w.put(gsreg::kFrame_2, kFrameSurface17);
  w.put(gsreg::kTest_2, kTestDepthGequal);
  w.put(gsreg::kPrim, kPrimSprite);
  w.put(gsreg::kRgbaq, 0xffffffff);
  w.patch(gsreg::kXyz3, v.test0);
  w.patch(gsreg::kXyz2, v.test1);
}

void record_reduction(Recorder& w, const GlareValues& v, uint32_t table) {
  const uint32_t table_high = table * 32;
  w.put(gsreg::kTexflush, 0);
  w.put(gsreg::kTex0_2, tex0(kTex0Surface17, table_high | kTex0CopyHigh));
  w.put(gsreg::kFrame_2, kFrameSurface16);
  w.put(gsreg::kRenderCommand, kRenderCopy);
  // The box stretched to 16 x 16 texels: alpha 255 where the test left its bit.
  w.put(gsreg::kFrame_2, kFrameReduce | kReduceA);
  w.put(gsreg::kTex0_2, tex0(kTex0Surface16, table_high | kTex0CopyHigh));
  w.put(gsreg::kTexa, kTexaAlphaBit);
  w.put(gsreg::kTex1_2, 0);
  w.put(gsreg::kTest_2, kTestAlways);
  w.put(gsreg::kClamp_2, kClampStretch);
  w.put(gsreg::kPrim, kPrimTexturedSprite);
  w.patch(gsreg::kUv, v.uv0);
  w.put(gsreg::kXyz3, xyz(kLeft, kTop, 0));
  w.patch(gsreg::kUv, v.uv1);
  w.put(gsreg::kXyz2, xyz(kLeft + 0x100, kTop + 0x100, 0));
  w.put(gsreg::kTexflush, 0);
  // Four 2 x 2 averages leave the visible share in the alpha of texel (0, 0) of surface 64.
  w.put(gsreg::kPrim, kPrimTexturedSprite);
  w.put(gsreg::kTex1_2, kTex1Linear);
  w.put(gsreg::kClamp_2, kClampReduce);
  constexpr uint32_t kSteps[4][2] = {
      {kReduceB, kReduceA}, {kReduceA, kReduceB}, {kReduceB, kReduceA}, {kReduceA, kReduceB}};
  for (const auto& [target, source] : kSteps) {
    w.put(gsreg::kFrame_2, kFrameReduce | target);
    w.put(gsreg::kPrim, kPrimSprite);
    w.put(gsreg::kRgbaq, 0);
    w.put(gsreg::kXyz3, xyz(kLeft, kTop, 0));
    w.put(gsreg::kXyz2, xyz(kLeft + 0x100, kTop + 0x100, 0));
    w.put(gsreg::kPrim, kPrimTexturedSprite);
    w.put(gsreg::kTex0_2, tex0(source * 32 | kTex0ReduceLow, table_high | kTex0ReduceHigh));
    w.put(gsreg::kUv, kCentreTexel);
    w.put(gsreg::kXyz3, xyz(kLeft, kTop, 0));
    w.put(gsreg::kUv, kReduceEndTexel);
    w.put(gsreg::kXyz2, xyz(kLeft + 0x80, kTop + 0x80, 0));
    w.put(gsreg::kTexflush, 0);
  }
}

void record_fan_state(Recorder& w, const ScreenEffectModule* m) {
  const ScreenEffectList& l = w.l;
  w.put(gsreg::kScissor_2, GsScissor{}
                               .with_scax1(l.glare_scissor_width - 1)
                               .with_scay0(l.glare_scissor_top)
                               .with_scay1(l.glare_scissor_height - 1)
                               .raw);
  const GsFrame draw = GsFrame{}
                           .with_fbp(l.buffer_index & 1 ? 8 : 0)
                           .with_fbw(512 / 64)
                           .with_psm(0)
                           .with_fbmsk(kFbmskAlpha);
  w.put(gsreg::kFrame_2, draw.raw);
  w.put(gsreg::kTex0_2, tex0(kTex0FanLow, l.lookup_table * 32 | kTex0FanHigh));
  w.put(gsreg::kTex1_2, 0);
  w.put(gsreg::kPrim, kPrimFan);
  w.put(gsreg::kClamp_2, 0);
  w.put(gsreg::kTexa, kTexaHalf);
  w.put(gsreg::kAlpha_2, blend(m->at<uint32_t>(kBlendAt)) | kFixHalf);
}

void record_fan(Recorder& w, const ScreenEffectModule* m, const GlareValues& v) {
  // Every vertex samples texel (0, 0): the fan takes the curve's value of the visible share.
  w.put(gsreg::kUv, kCentreTexel);
  w.put(gsreg::kRgbaq, m->at<uint32_t>(kCentreColourAt));
  w.patch(gsreg::kXyz3, v.centre);
  const uint32_t rim = m->at<uint32_t>(kRimColourAt);
  for (uint32_t i = 0; i < v.rims; ++i) {
    w.put(gsreg::kUv, kCentreTexel);
    w.put(gsreg::kRgbaq, rim);
    w.patch(gsreg::kXyz2, v.rim[i]);
  }
}

constexpr uint32_t identity(uint32_t i) { return i * 0x01010101u; }
}  // namespace

void screfc_curve_table(uint32_t* table, const uint8_t* values, const uint8_t* keys, int32_t n) {
  if (!table || n < 2) return;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t v = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (i > keys[j]) continue;
      const int32_t p = j ? j - 1 : 0;
      if (i == keys[p]) {
        v = values[p];
      } else if (j == 0) {
        // Below a first key above 0 there is no segment: the first value holds.
        v = values[0];
      } else {
        const int32_t t = ((i - keys[p]) << 7) / (keys[j] - keys[p]);
        v = ((int32_t(values[j]) - int32_t(values[p])) * t >> 7) + values[p];
      }
      break;
    }
    table[i] = uint32_t(v) * 0x01010101u;
  }
}

void screfc_light_glare_prepare(ScreenEffectModule* m) {
  ScreenEffectList& l = L();
  Recorder w{l};
  const int32_t n = rim_count(m);
  const Light light = light_of(m);
  GlareValues v;
  fill_box(v, light, m);
  screfc_gif_tag(0, 1, gsreg::kAd, 0);
  record_box(w, v);
  record_reduction(w, v, l.lookup_table);

  uint32_t curve[256];
  for (uint32_t i = 0; i < 256; ++i) curve[i] = identity(i);
  screfc_curve_table(curve, m->bytes() + kCurveValuesAt, m->bytes() + kCurveKeysAt, curve_count(m));
  screfc_upload_clut(l.lookup_table, curve);

  record_fan_state(w, m);
  advance_phase(m);
  fill_fan(v, fan_frame(light, m), m, n);
  record_fan(w, m, v);
}

void screfc_build_light_glare(ScreenEffectModule* m) {
  const Light light = light_of(m);
  if (!light.in_view) {
    m->flags |= kScreenEffectNoCall;
    return;
  }
  m->flags &= uint16_t(~kScreenEffectNoCall);
  GlareValues v;
  fill_box(v, light, m);
  screfc_patch_next(gsreg::kXyz3, v.clear0);
  screfc_patch_next(gsreg::kXyz2, v.clear1);
  screfc_patch_next(gsreg::kXyz3, v.test0);
  screfc_patch_next(gsreg::kXyz2, v.test1);
  screfc_patch_next(gsreg::kUv, v.uv0);
  screfc_patch_next(gsreg::kUv, v.uv1);
  const FanFrame f = fan_frame(light, m);
  if (!fan_fits(f)) {
    m->flags |= kScreenEffectNoCall;
    return;
  }
  if (!(m->flags & kScreenEffectPaused)) advance_phase(m);
  const int32_t n = rim_count(m);
  fill_fan(v, f, m, n);
  screfc_patch_next(gsreg::kXyz3, v.centre);
  for (uint32_t i = 0; i < v.rims; ++i) screfc_patch_next(gsreg::kXyz2, v.rim[i]);
}
