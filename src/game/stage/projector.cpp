// Projector and caster set-up: the look-at and projection matrices, the projector frustum, the
// record and the screen matrix uploaded for a pass, and the casters' field of view.
#include "game/stage/projector.h"

#include <cmath>

#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/stage/area_state.h"
#include "sdk/packet_builder.h"
#include "sdk/vu0_math.h"

namespace {
constexpr uint32_t kRecordVu = 1000, kScreenVu = 1012;
constexpr uint32_t kPacketBytes = 64;
constexpr uint32_t kUnpackV4_32 = 0x6c;

// Ignores w. A zero-length input returns zero instead of dividing by zero, so no NaN reaches the
// matrices.
Vec4 normalise3(const Vec4& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l == 0.0f) return Vec4{0, 0, 0, 0};
  return Vec4{v.x / l, v.y / l, v.z / l, 0.0f};
}
float dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A packet that sends qwords at data to VU1 address vu, then returns.
uint32_t upload_packet(uint32_t data, uint32_t qwords, uint32_t vu) {
  auto* at = sys_packet_alloc(kPacketBytes);
  if (at == nullptr) return 0;
  PacketBuilder b;
  PktInit(&b, at);
  const uint32_t stcycl = VifCode::make(VifCmd::Stcycl).with_cl(4).with_wl(4).raw;
  const uint32_t unpack = VifCode{}.with_cmd(kUnpackV4_32).with_num(qwords).with_immediate(vu).raw;
  PktAddDmaRef(&b, data, qwords, stcycl, unpack, 0);
  PktOpenDmaRet(&b, 0);
  PktCloseDmaTag(&b);
  return emu::to_addr(at);
}

// Fills the second packet slot for a pass that has no screen matrix to upload.
uint32_t return_packet() {
  auto* at = sys_packet_alloc(16);
  if (at == nullptr) return 0;
  PacketBuilder b;
  PktInit(&b, at);
  PktOpenDmaRet(&b, 0);
  PktCloseDmaTag(&b);
  return emu::to_addr(at);
}

float focal_length() {
  const Camera* c = cam_game_camera();
  return c != nullptr ? c->focal_length : 0.0f;
}

uint8_t byte_of(uint32_t colour, int i) { return uint8_t(colour >> (8 * i)); }
}  // namespace

// Stores the axes as columns and the translation in row 3, so the position maps to the origin and
// the target onto positive z. For a target straight along +z, d is (0, 0, 1), s is (-1, 0, 0) and
// u is (0, 1, 0).
void projector_look_at(Mat4& out, const Vec4& position, const Vec4& target) {
  Vec4 p = position;
  // Straight above its target the side axis would be undefined.
  if (p.x == target.x && p.z == target.z) p.x += 1.0f;
  const Vec4 d = normalise3(Vec4{target.x - p.x, target.y - p.y, target.z - p.z, 0.0f});
  const Vec4 s = normalise3(Vec4{-d.z, 0.0f, d.x, 0.0f});
  const Vec4 u{s.y * d.z - s.z * d.y, s.z * d.x - s.x * d.z, s.x * d.y - s.y * d.x, 0.0f};
  out.row[0] = Vec4{s.x, u.x, d.x, 0.0f};
  out.row[1] = Vec4{s.y, u.y, d.y, 0.0f};
  out.row[2] = Vec4{s.z, u.z, d.z, 0.0f};
  // Uses the moved p, not position, so that the translation matches the axes taken from it.
  out.row[3] = Vec4{-dot3(p, s), -dot3(p, u), -dot3(p, d), 1.0f};
}

void projector_perspective(Mat4& out, float fov, float aspect, float n, float f, float ox, float oy,
                           float w, float h) {
  const float hh = n * std::tan(fov / 2.0f);
  const float hw = hh * aspect;
  // A pixel offset shifts the window by that share of its size. With ox = -64 and w = 256, l0 is
  // hw / 2, the window runs from -hw / 2 to 3 * hw / 2 and row 2 x becomes 0.5, which is where the
  // view axis lands.
  const float l0 = -(2.0f * hw * ox / w), b0 = -(2.0f * hh * oy / h);
  const float left = l0 - hw, right = l0 + hw, bottom = b0 - hh, top = b0 + hh;
  out = Mat4{};
  out.row[0].x = 2.0f * n / (right - left);
  out.row[2].x = (right + left) / (right - left);
  out.row[1].y = 2.0f * n / (top - bottom);
  out.row[2].y = (top + bottom) / (top - bottom);
  // Since w is taken from z, depth n maps to 0 and depth f to 1 after the divide; n and f must
  // differ.
  out.row[2].z = f / (f - n);
  out.row[2].w = 1.0f;
  out.row[3].z = -n * f / (f - n);
}

void projector_clip_matrix(Mat4& out, const Mat4& look_at, float k) {
  // The planes pass through the projector with normals pointing outward. A point is beyond the
  // first when k * x > 256 * z, so a larger k narrows the frustum.
  const Vec4 a = normalise3({k, 0, -256, 0}), b = normalise3({-k, 0, -256, 0});
  const Vec4 c = normalise3({0, k, -256, 0}), d = normalise3({0, -k, -256, 0});
  Mat4 f{};
  f.row[0] = Vec4{a.x, b.x, 0.0f, 0.0f};
  f.row[1] = Vec4{0.0f, 0.0f, c.y, d.y};
  f.row[2] = Vec4{a.z, b.z, c.z, d.z};
  f.row[3] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  Vu0MultiplyMatrix(out, f, look_at);
}

int32_t projector_sphere_outside(const Mat4& m, const Vec4& s) {
  const float* r0 = &m.row[0].x;
  const float* r1 = &m.row[1].x;
  const float* r2 = &m.row[2].x;
  const float* r3 = &m.row[3].x;
  // Each column is one plane and gives the centre's signed distance. A distance equal to the
  // radius still counts as inside.
  for (int j = 0; j < 4; ++j)
    if (s.w - (s.x * r0[j] + s.y * r1[j] + s.z * r2[j] + r3[j]) < 0.0f) return 1;
  return 0;
}

bool projector_setup(ProjectorPass* out, const Vec4& position, const Vec4& target, float fov,
                     uint32_t colour) {
  auto* record = static_cast<ProjectorRecord*>(sys_packet_alloc(sizeof(ProjectorRecord)));
  if (record == nullptr) return false;
  // The packet holds only the record's address, so the matrix and colour can be filled in below,
  // as long as that happens before the DMA runs.
  const uint32_t p1 = upload_packet(emu::to_addr(record), 5, kRecordVu);
  const uint32_t p2 = return_packet();
  if (p1 == 0 || p2 == 0) return false;
  out->packet[0] = p1;
  out->packet[1] = p2;
  Mat4 look, proj;
  projector_look_at(look, position, target);
  projector_perspective(proj, fov, 1.0f, 1.0f, 500.0f, -64.0f, -64.0f, 256.0f, 256.0f);
  // The culling width follows the game camera's focal length, not fov; without a camera k is just
  // 0.5, a very wide frustum.
  projector_clip_matrix(out->clip, look, focal_length() + 0.5f);
  Vu0MultiplyMatrix(record->matrix, proj, look);
  for (int i = 0; i < 4; ++i) record->colour[i] = byte_of(colour, i);
  return true;
}

bool projector_caster_setup(ProjectorPass* out, const Vec4& light, const Vec4& target,
                            float fov_degrees, float strength, uint32_t colour) {
  auto* record = static_cast<ProjectorRecord*>(sys_packet_alloc(sizeof(ProjectorRecord)));
  auto* screen = static_cast<Mat4*>(sys_packet_alloc(sizeof(Mat4)));
  if (record == nullptr || screen == nullptr) return false;
  const uint32_t p1 = upload_packet(emu::to_addr(record), 5, kRecordVu);
  const uint32_t p2 = upload_packet(emu::to_addr(screen), 4, kScreenVu);
  if (p1 == 0 || p2 == 0) return false;
  out->packet[0] = p1;
  out->packet[1] = p2;
  Mat4 look, vs, proj;
  projector_look_at(look, light, target);
  // The factor is 0.48 degrees in radians, so a fov of 60 gives the tangent of 28.8 degrees and a
  // g of about 407.
  const float g = 224.0f / std::tan(fov_degrees * 0.008377581f);
  // The centre 2048, 1996 falls on pixel 128, 60 of the caster target, because build_begin sets
  // its offset to 1920, 1936.
  Vu0ViewScreenMatrix(vs, g, 1.0f, 0.875f, 2048.0f, 1996.0f, 1.0f, 65535.0f, 16.0f, 655350.0f);
  Vu0MultiplyMatrix(*screen, vs, look);
  projector_clip_matrix(out->clip, look, 8.0f * g);
  projector_perspective(proj, fov_degrees * 0.017453292f, 1.0f, 1.0f, 500.0f, -64.0f, -32.0f,
                        256.0f, 224.0f);
  Vu0MultiplyMatrix(record->matrix, proj, look);
  // Strength scales alpha too, and the result is truncated: 0x80 at 0.5 gives 64. It must not be
  // negative, as the conversion is to unsigned.
  for (int i = 0; i < 4; ++i) record->colour[i] = uint32_t(float(byte_of(colour, i)) * strength);
  return true;
}

// The area picks a base angle, which the class cases may override. Classes 5 and 6 test area 0x014
// before the kind, so kind 206 gets 110 there, not 30.
float projector_caster_fov(uint32_t object_class, uint32_t kind) {
  const uint16_t area = g_AreaState.area;
  const float base = area == 0x309 ? 120.0f : area == 0x302 ? 90.0f : 60.0f;
  const bool area14 = area == 0x014;
  switch (object_class) {
    case 0:
      return area14 ? 90.0f : base;
    case 2:
      if (kind == 6) return 100.0f;
      if (kind == 11 || kind == 16 || kind == 23 || kind == 24) return 110.0f;
      if (kind == 29 || kind == 48) return 96.0f;
      return base;
    case 5:
      if (area14) return 110.0f;
      return kind == 206 ? 30.0f : base;
    case 6:
      if (area14 || kind == 0) return 110.0f;
      return kind == 206 ? 30.0f : base;
    default:
      return base;
  }
}
