// Reading motion banks and records in place, and the matrix operations the kinds share.
#include "class/c_motion_data.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_math.h"

namespace {

// Banks live at most as long as their chunk; a bank registered over an older one's bytes
// replaces it, so the table holds the banks in memory now.
struct BankExtent {
  uint32_t lo = 0, hi = 0;
};
constexpr size_t kBankExtents = 1024;
BankExtent g_banks[kBankExtents];
size_t g_bank_next = 0;

// The bank being read: [lo, hi), or no bound when hi is 0.
uint32_t g_read_lo = 0, g_read_hi = 0;

bool in_console(uint32_t addr, uint32_t size) {
  if (addr != 0 && emu::mem_range_ok(addr, size)) return true;
  DbgReportOnce(kMotionModule, kLineMotionBadData);
  return false;
}

}  // namespace

void motion_bank_register(uint32_t bank, uint32_t size) {
  if (bank == 0 || size == 0 || !emu::mem_range_ok(bank, size)) return;
  const uint32_t hi = bank + size;
  size_t free_at = kBankExtents;
  for (size_t i = 0; i < kBankExtents; ++i) {
    BankExtent& e = g_banks[i];
    if (e.hi != 0 && e.lo < hi && bank < e.hi) e = BankExtent{};
    if (e.hi == 0 && free_at == kBankExtents) free_at = i;
  }
  if (free_at == kBankExtents) {
    // More live banks than the table holds: the oldest entry gives way.
    DbgReportOnce(kMotionModule, kLineMotionBankTable);
    free_at = g_bank_next;
    g_bank_next = (g_bank_next + 1) % kBankExtents;
  }
  g_banks[free_at] = BankExtent{bank, hi};
}

void motion_banks_forget() {
  for (BankExtent& e : g_banks) e = BankExtent{};
  g_bank_next = 0;
}

uint32_t motion_bank_end(uint32_t bank) {
  if (bank == 0) return 0;
  for (const BankExtent& e : g_banks)
    if (e.lo == bank && e.hi != 0) return e.hi;
  return 0;
}

MotionBankScope::MotionBankScope(uint32_t bank) : saved_lo_(g_read_lo), saved_hi_(g_read_hi) {
  const uint32_t end = motion_bank_end(bank);
  g_read_lo = end != 0 ? bank : 0;
  g_read_hi = end;
}

MotionBankScope::~MotionBankScope() {
  g_read_lo = saved_lo_;
  g_read_hi = saved_hi_;
}

bool motion_data_ok(uint32_t addr, uint32_t size) {
  if (!in_console(addr, size)) return false;
  if (g_read_hi == 0 || (addr >= g_read_lo && uint64_t(addr) + size <= g_read_hi)) return true;
  DbgReportOnce(kMotionModule, kLineMotionBadData);
  return false;
}

namespace {

template <typename T>
T read_le(uint32_t addr, bool in_bank) {
  T v{};
  if (in_bank ? motion_data_ok(addr, sizeof(T)) : in_console(addr, sizeof(T)))
    std::memcpy(&v, emu::to_ptr<uint8_t>(addr), sizeof(T));
  return v;
}

}  // namespace

uint8_t motion_read_u8(uint32_t addr) { return read_le<uint8_t>(addr, true); }
uint16_t motion_read_u16(uint32_t addr) { return read_le<uint16_t>(addr, true); }
uint32_t motion_read_u32(uint32_t addr) { return read_le<uint32_t>(addr, true); }
float motion_read_f32(uint32_t addr) { return read_le<float>(addr, true); }
uint8_t motion_read_model_u8(uint32_t addr) { return read_le<uint8_t>(addr, false); }

bool motion_read_floats(uint32_t addr, float* out, uint32_t count) {
  if (!motion_data_ok(addr, count * 4)) return false;
  std::memcpy(out, emu::to_ptr<uint8_t>(addr), count * 4);
  return true;
}

bool motion_read_model_floats(uint32_t addr, float* out, uint32_t count) {
  if (!in_console(addr, count * 4)) return false;
  std::memcpy(out, emu::to_ptr<uint8_t>(addr), count * 4);
  return true;
}

uint32_t motion_bank_record(uint32_t bank, uint32_t n) {
  // An object without that bank asks for nothing: no motion, no report.
  if (bank == 0) return 0;
  MotionBankScope scope(bank);
  if (!motion_data_ok(bank, 4)) return 0;
  if (n >= motion_read_u32(bank) || !motion_data_ok(bank + 4 + 4 * n, 4)) return 0;
  const uint32_t offset = motion_read_u32(bank + 4 + 4 * n);
  // A record must at least hold its frame and channel counts inside the bank.
  if (offset == 0 || uint64_t(bank) + offset > UINT32_MAX || !motion_data_ok(bank + offset, 4))
    return 0;
  return bank + offset;
}

bool motion_record_info(uint32_t record, MotionRecordInfo* out) {
  if (!motion_data_ok(record, 4)) return false;
  MotionRecordInfo r{};
  r.record = record;
  r.frame_count = motion_read_u16(record);
  r.channel_count = motion_read_u8(record + 2);
  const uint32_t head = motion_record_head(r.channel_count);
  // The head, the event-table word and the C channel offsets.
  if (r.frame_count == 0 || !motion_data_ok(record, head + 4 + 4 * r.channel_count)) {
    if (r.frame_count == 0) DbgReportOnce(kMotionModule, kLineMotionBadData);
    return false;
  }
  r.flag_bytes = record + 3;
  r.joint_bytes = record + 3 + r.channel_count;
  r.events = record + motion_read_u32(record + head);
  if (r.events < record) {
    DbgReportOnce(kMotionModule, kLineMotionBadData);
    return false;
  }
  r.offsets = record + head + 4;
  if (!motion_data_ok(r.events, 4u * r.frame_count)) return false;
  *out = r;
  return true;
}

uint32_t motion_record_scales(const MotionRecordInfo& r) { return r.offsets + 4 * r.channel_count; }

uint32_t motion_event_at(uint32_t events, int32_t f) {
  if (events == 0 || f < 0) return 0;
  return motion_read_u32(events + 4 * uint32_t(f));
}

namespace {

// Angles within a few turns keep the rounding of stepping by 2 pi; a farther one (a delta
// stream can accumulate or carry any float) is first brought within one turn, so a wrap takes
// a few steps whatever the value. A value that is no angle at all becomes 0.
bool angle_near(float* v) {
  if (!std::isfinite(*v)) {
    DbgReportOnce(kMotionModule, kLineMotionBadAngle);
    *v = 0;
    return false;
  }
  if (std::fabs(*v) > kMotionNearTurns * kMotionTwoPi)
    *v = float(std::fmod(double(*v), double(kMotionTwoPi)));
  return true;
}

}  // namespace

float motion_wrap_angle(float v) {
  if (!angle_near(&v)) return 0;
  while (v >= kMotionPi) v -= kMotionTwoPi;
  while (v <= -kMotionPi) v += kMotionTwoPi;
  return v;
}

float motion_wrap_angle_closed(float v) {
  if (!angle_near(&v)) return 0;
  while (v > kMotionPi) v -= kMotionTwoPi;
  while (v < -kMotionPi) v += kMotionTwoPi;
  return v;
}

void motion_quat_rows(Mat4* out, const float* q) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  out->row[0] = Vec4{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0};
  out->row[1] = Vec4{2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0};
  out->row[2] = Vec4{2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
}

const AxisOrderRows kAxisOrderRows = {
    {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}},
    {{0, 2, 1}, {2, 1, 0}, {1, 0, 2}},
};

namespace {

Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

}  // namespace

void motion_matrix_blend(Mat4* out, const Mat4& a, const Mat4& b, float t, uint32_t index,
                         uint32_t row) {
  if (index > 2 || row > 2) return;
  const uint8_t* r = kAxisOrderRows.rows[row];
  Mat4 m{};
  for (int k = 1; k <= 2; ++k) {
    Vu0LerpPoint(m.row[r[k]], a.row[r[k]], b.row[r[k]], t);
    m.row[r[k]].w = 0;
    Vu0NormalizeVector(m.row[r[k]], m.row[r[k]]);
  }
  const Vec4 c = cross(m.row[r[1]], m.row[r[2]]);
  m.row[r[0]] = c;
  Vu0NormalizeVector(m.row[r[0]], c);
  const uint8_t* s = kAxisOrderRows.rows[kAxisOrderRows.index[index][row]];
  m.row[s[0]] = cross(m.row[s[1]], m.row[s[2]]);
  Vu0LerpPoint(m.row[3], a.row[3], b.row[3], t);
  m.row[3].w = 1.0f;
  *out = m;
}

namespace {
constexpr size_t kJointAnglesAt = 208;
static_assert(kJointAnglesAt >= offsetof(ModelJoint, spare) &&
              kJointAnglesAt + 12 <= sizeof(ModelJoint));
}  // namespace

void motion_joint_angles_get(const ModelJoint* joint, float* out) {
  std::memcpy(out, reinterpret_cast<const uint8_t*>(joint) + kJointAnglesAt, 12);
}

void motion_joint_angles_set(ModelJoint* joint, const float* in) {
  std::memcpy(reinterpret_cast<uint8_t*>(joint) + kJointAnglesAt, in, 12);
}
