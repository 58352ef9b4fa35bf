// The mirror pass of a water surface: the stage drawn mirrored about the water level at half
// size into a 256 x 112 target, the area's floor patch under it, then the grid drawn with that
// picture as its texture.
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "emu/vif/vif1.h"
#include "game/stage/area_state.h"
#include "game/stage/scene_packets.h"
#include "game/stage/scene_passes.h"
#include "game/stage/scene_water.h"
#include "game/stage/stage_model.h"
#include "game/stage/view.h"
#include "sdk/vu0_math.h"

namespace sp = scene_packets;

namespace {

constexpr uint64_t kTexaBoth7f = 0x7f | (0x7full << 32);
constexpr uint64_t kTexaBoth80 = 0x80 | (0x80ull << 32);
constexpr uint64_t kTargetFrame = 0x0a040010;
constexpr uint64_t kTargetTest = 0x30003, kNormalTest = 0x517fd;
constexpr uint64_t kTargetZbuf = 0x3a000018, kScreenZbuf = 0x3a000058;
constexpr uint64_t kTargetTex0 = 0x1e0a10200ull;
constexpr uint64_t kSprite = 6;
// XYZ2 coordinates have 4 fraction bits, so 0xfff0 is 4095. The sprite spans the whole coordinate
// range and the scissor cuts it to the target.
constexpr uint32_t kSpriteEnd = 0xfff0;
// Each matrix takes four quadwords, so the clip matrix fills 1008 to 1011 and the screen matrix
// follows directly at 1012.
constexpr uint32_t kVuClip = 1008, kVuScreen = 1012;
constexpr uint32_t kSlots = 8;
// Inclusive last pixels: the target is 256 x 112, the screen 512 x 224.
constexpr uint32_t kTargetW = 255, kTargetH = 111, kScreenW = 511, kScreenH = 223;
constexpr uint32_t kMirrorMode = 7;

// Areas outside this list still get the floor patch and the grid, but no mirrored stage.
constexpr uint16_t kMirrorAreas[] = {0x00f, 0x014, 0x05a, 0x072, 0x110, 0x204, 0x400, 0x50a,
                                     0x702, 0x708, 0x70b, 0x712, 0x715, 0x716, 0x718, 0x71b};

// The upper left corner is left at 0, 0 and the limits are inclusive: (255, 111) gives
// 0x006f000000ff0000.
uint64_t scissor(uint32_t x1, uint32_t y1) { return uint64_t(x1) << 16 | uint64_t(y1) << 48; }
uint64_t region_clamp(uint32_t maxu, uint32_t maxv) {
  return 2 | 2 << 2 | uint64_t(maxu) << 14 | uint64_t(maxv) << 34;
}

// v x a x b: a first.
Mat4 then(const Mat4& a, const Mat4& b) {
  // The arguments are swapped on purpose: the multiply takes the matrix applied last as its first
  // operand.
  Mat4 out;
  Vu0MultiplyMatrix(out, b, a);
  return out;
}

// Screen coordinates to the half-size target: by (-2048, -2048), halved, by (1920, 1992).
Mat4 half_size() {
  // The offsets come to 896 and 968, so the centre (2048, 2048) lands on (1920, 1992) and x from
  // 1792 to 2304 becomes 1792 to 2048. They sit in row 3 and scale with w, so the matrix can be
  // applied before the perspective divide.
  Mat4 m;
  Vu0IdentityMatrix(m);
  m.row[0].x = m.row[1].y = 0.5f;
  m.row[3].x = -2048.0f * 0.5f + 1920.0f;
  m.row[3].y = -2048.0f * 0.5f + 1992.0f;
  return m;
}

// The second unpack carries no STCYCL and relies on the cycle set by the first, so the two must
// stay in this order.
void upload(PacketBuilder* b, const Mat4& clip, const Mat4& screen) {
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(4).raw);
  PktAddWord(b, VifCode::unpack(VifFormat::V4_32, kVuClip).with_unpack_num(4).raw);
  PktAddQwords(b, &clip, 4);
  PktOpenDmaCnt(b, 0);
  PktAddWord(b, 0);
  PktAddWord(b, VifCode::unpack(VifFormat::V4_32, kVuScreen).with_unpack_num(4).raw);
  PktAddQwords(b, &screen, 4);
}

bool mirror_area(uint16_t area) {
  for (uint16_t a : kMirrorAreas)
    if (a == area) return true;
  return false;
}

}  // namespace

// Appends to the caller's open chain without checking its room. With no view object nothing is
// added, not even the grid.
void scene_mirror_pass(PacketBuilder* b, const WaterSurface* surface, const WaterGridPackets& p,
                       uint32_t buffer) {
  ViewObject* view = view_object();
  if (view == nullptr) return;
  // 1. Clear the target.
  const GsAdItem clear[] = {{gsreg::kTexa, kTexaBoth7f},
                            {gsreg::kFrame_1, kTargetFrame},
                            {gsreg::kTest_1, kTargetTest},
                            {gsreg::kZbuf_1, kTargetZbuf},
                            {gsreg::kScissor_1, scissor(kTargetW, kTargetH)},
                            {gsreg::kPrim, kSprite},
                            {gsreg::kRgbaq, 0},
                            {gsreg::kXyz2, 0},
                            {gsreg::kXyz2, kSpriteEnd | uint64_t(kSpriteEnd) << 16},
                            {gsreg::kTest_1, kNormalTest},
                            {gsreg::kTexflush, 0}};
  // Frame, depth buffer and scissor stay on the target from here on; the patch and the mirrored
  // stage rely on that until step 4 puts the screen's back.
  sp::ad(b, clear, sizeof clear / sizeof clear[0]);
  // 2. The floor patch at half size, reached by a call at the head of the next packet.
  const Mat4 half = half_size();
  const uint32_t patch = water_floor_patch_build(then(view->matrices.world_to_screen, half));
  if (patch != 0) sp::call(b, patch);
  // 3. The stage mirrored about the water level, in the areas that show it.
  if (mirror_area(g_AreaState.area)) {
    Mat4 mirror;
    Vu0IdentityMatrix(mirror);
    mirror.row[1].y = -1.0f;
    // y becomes 2 * level - y: with the level at 100, a point at 130 goes to 70 and one at 100
    // stays.
    mirror.row[3].y = 2.0f * surface->min[1];
    // The index isn't masked here, so buffer must be 0 or 1.
    const ViewPacket& other = view->packets[buffer ^ 1];
    upload(b, then(mirror, other.clip), then(then(mirror, other.world_to_screen), half));
    // Closing the open tag first makes b->write the address of the first slot tag.
    PktCloseDmaTag(b);
    auto* slots = reinterpret_cast<DmaTag*>(b->write);
    for (uint32_t k = 0; k < kSlots; ++k) {
      // Each slot starts out pointing at the quadword after it, so a slot left unfilled simply
      // passes on to the next.
      PktOpenDmaNext(b, emu::to_addr(b->write) + 16, 0);
      PktAddWord(b, 0);
      PktAddWord(b, 0);
    }
    sp::vif(b, VifCode::make(VifCmd::Flushe).raw);
    const ViewPacket& own = view->packets[buffer & 1];
    // Puts the unmirrored matrices back in VU1 once the slots' drawing has ended, for the grid and
    // later draws.
    upload(b, own.clip, own.world_to_screen);
    const Mat4 planes = Vu0ClipPlaneMatrix;
    // The mirror goes in front, so points are reflected before they meet the planes. The matrix is
    // global and must be restored right after the slot pass.
    Vu0ClipPlaneMatrix = then(mirror, planes);
    // The slots are filled only now, but they lie earlier in the chain, so their models still draw
    // between the two uploads.
    scr_slot_draw_pass(slots, kSlots);
    Vu0ClipPlaneMatrix = planes;
  }
  // 4. The grid over the mirrored picture.
  sp::vif(b, VifCode::make(VifCmd::Flusha).raw);
  // Clamps sampling to the 256 x 112 picture and returns frame, offset, scissor, test and depth
  // buffer to the screen before the grid draws.
  const GsAdItem screen[] = {{gsreg::kClamp_1, region_clamp(kTargetW, kTargetH)},
                             {gsreg::kTexa, kTexaBoth7f},
                             {gsreg::kTex0_1, kTargetTex0},
                             {gsreg::kFrame_1, scene_display_frame(buffer)},
                             {gsreg::kXyoffset_1, sysgs::kXyOffset},
                             {gsreg::kScissor_1, scissor(kScreenW, kScreenH)},
                             {gsreg::kTest_1, kNormalTest},
                             {gsreg::kZbuf_1, kScreenZbuf},
                             {gsreg::kTexflush, 0},
                             {gsreg::kTexa, kTexaBoth80},
                             {gsreg::kAlpha_1, 0x44}};
  sp::ad(b, screen, sizeof screen / sizeof screen[0]);
  sp::mode(b, kMirrorMode);
  sp::call(b, p.draw);
}
