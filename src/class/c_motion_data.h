#pragma once
// Motion data read in place: banks, motion records, key curves, delta-coded streams, and the
// matrix operations every controller kind shares. Banks and records are console addresses;
// every read checks that the bytes lie in console memory, so a damaged bank gives a wrong pose
// and one report, never a read outside it.
#include <cstdint>

#include "class/c_motion.h"
#include "sdk/vu0_types.h"

inline constexpr const char* kMotionModule = "class\\c_motion";
// Report sites.
inline constexpr int kLineMotionBadData = 4101;
inline constexpr int kLineMotionChannels = 4102;
inline constexpr int kLineMotionBadCurve = 4103;
inline constexpr int kLineMotionBadAngle = 4104;

inline constexpr float kMotionPi = 3.1415927f;
inline constexpr float kMotionTwoPi = 2.0f * kMotionPi;

inline constexpr int kLineMotionBankTable = 4105;
// The end of the registered bank that starts at bank (motion_bank_register), or 0 when none does.
uint32_t motion_bank_end(uint32_t bank);

// While one lives, motion data reads are bounded by the bank (nested scopes restore the outer
// one). Every controller operation that reads its bank opens one.
class MotionBankScope {
 public:
  explicit MotionBankScope(uint32_t bank);
  ~MotionBankScope();
  MotionBankScope(const MotionBankScope&) = delete;
  MotionBankScope& operator=(const MotionBankScope&) = delete;

 private:
  uint32_t saved_lo_, saved_hi_;
};

// True when [addr, addr + size) is console memory inside the bank being read; else false and
// one report.
bool motion_data_ok(uint32_t addr, uint32_t size);
// Little-endian reads at any alignment; 0 (reported) when the bytes are not there.
uint8_t motion_read_u8(uint32_t addr);
uint16_t motion_read_u16(uint32_t addr);
uint32_t motion_read_u32(uint32_t addr);
float motion_read_f32(uint32_t addr);
// count floats into out; false (out untouched) when the bytes are not there.
bool motion_read_floats(uint32_t addr, float* out, uint32_t count);
// The same for the model's own tables, which lie outside any bank.
uint8_t motion_read_model_u8(uint32_t addr);
bool motion_read_model_floats(uint32_t addr, float* out, uint32_t count);

// What a start takes from a record.
struct MotionRecordInfo {
  uint32_t record;
  uint16_t frame_count;
  uint8_t channel_count;
  uint32_t flag_bytes;
  uint32_t joint_bytes;
  uint32_t events;   // F words
  uint32_t offsets;  // C channel offsets (kinds 1-4) or F frame offsets (kind 5)
};
// Kinds 3 and 4: the two scales after the channel offsets.
uint32_t motion_record_scales(const MotionRecordInfo& r);
// Offset A of the event-table word: 3 + 2C rounded up to 4.
constexpr uint32_t motion_record_head(uint32_t channels) { return (3 + 2 * channels + 3) & ~3u; }
// Motion n of the bank: its record address, or 0 when n is past the count or the entry is 0.
uint32_t motion_bank_record(uint32_t bank, uint32_t n);
// False (reported) when the record's header and tables do not lie in console memory or it has
// no frames.
bool motion_record_info(uint32_t record, MotionRecordInfo* out);
// The event word of frame f (0 when it is not there).
uint32_t motion_event_at(uint32_t events, int32_t f);

// Key curves of the layered controller: the three curves of channel i of the controller's
// evaluation layer at its evaluation time.
inline constexpr uint32_t kEvalBackwards = 0x1;
inline constexpr uint32_t kEvalAddLastRoot = 0x2;
void motion_layer_eval_channel(MotionControllerLayers* c, float* out, uint32_t channel,
                               uint32_t mode);

// Delta-coded streams: three components from the stream at *cursor (advanced past them).
inline constexpr uint32_t kDeltaRaw = 0x1;
inline constexpr uint32_t kDeltaAngle = 0x2;
inline constexpr uint32_t kDeltaAbsolute = 0x4;
void motion_delta_decode(float* values, uint32_t* cursor, uint32_t mode, float scale);
// Kind 4: bit 0 raw, bit 2 angle, every other code adds.
inline constexpr uint32_t kSubRaw = 0x1;
inline constexpr uint32_t kSubAngle = 0x4;
void motion_sub_decode(float* values, uint32_t* cursor, uint32_t mode, float scale);
// v wrapped into (-pi, pi) by steps of 2 pi; a value that is not finite gives 0 (reported).
float motion_wrap_angle(float v);
// The same into [-pi, pi], as the key curves wrap their rotation values.
float motion_wrap_angle_closed(float v);
// Beyond this many turns an angle is reduced at once instead of stepped.
inline constexpr float kMotionNearTurns = 16.0f;

// Rows 0-2 of the rotation of the quaternion (x, y, z, w), fourth words 0.
void motion_quat_rows(Mat4* out, const float* q);

// Row triples and the index table of the matrix blend and the foot alignment.
struct AxisOrderRows {
  uint8_t rows[3][3];
  uint8_t index[3][3];
};
extern const AxisOrderRows kAxisOrderRows;
// a weighted t, b weighted 1 - t; rows rebuilt by cross products in the order (index, row).
void motion_matrix_blend(Mat4* out, const Mat4& a, const Mat4& b, float t, uint32_t index,
                         uint32_t row);

// The joints' three angle floats that kinds 3 and 4 accumulate into, kept in the joint's spare
// words (byte 208 of the joint).
struct ModelJoint;
void motion_joint_angles_get(const ModelJoint* joint, float* out);
void motion_joint_angles_set(ModelJoint* joint, const float* in);
