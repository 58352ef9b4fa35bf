#pragma once
// What the event player's files share: the opcode count, the cut records, the focus keys and the
// actor commands.
#include <cstdint>

#include "game/flow/event_block.h"

struct ProgressRecord;

inline constexpr uint32_t kEventOpcodeCount = 25;

// Camera-cut record: mode, width flag, then eight 16-byte channels from byte 16; the keys lie
// from byte 144 on.
inline constexpr uint32_t kCutChannelsAt = 16;
inline constexpr uint32_t kCutChannelBytes = 16;
inline constexpr uint32_t kCutChannels = 8;
inline constexpr uint32_t kCutKeysAt = 144;
inline constexpr uint32_t kCutKeyBytes = 24;
enum CutKeyKind : uint16_t { kCutKeyHold = 1, kCutKeyLinear = 2, kCutKeyBezier = 3 };

// 16 bytes.
struct CutChannel {
  uint16_t start;
  uint16_t reserved;
  float value;
  uint32_t key_offset;  // from the cut's byte 144
  uint32_t key_count;
};
static_assert(sizeof(CutChannel) == 16);
// 24 bytes.
struct CutKey {
  uint16_t frame;  // from the channel's start frame
  uint16_t kind;
  float value;
  float in_frames, out_frames;
  float in_value, out_value;
};
static_assert(sizeof(CutKey) == 24);

// Cut n's record when the table, its entry and the record lie inside the block; else 0.
uint32_t event_cut_record(const EventBlockSpan& b, uint32_t table, uint32_t n);
// The channel's value at the event frame (0 for keys outside the block).
float event_channel_value(const EventBlockSpan& b, uint32_t cut, uint32_t channel, int32_t frame);
// Sets the game camera from the cut's channel values; the per-frame form also sets the
// distance of an angle cut.
void event_camera_apply(const EventBlockSpan& b, uint32_t cut, bool per_frame);
// Bezier segment between two keys at t frames from the channel's start.
float event_bezier_value(const CutKey& p, const CutKey& q, float t);

// Opcode 23's work: the first record into the focus module and the window from now.
void event_focus_key(const EventBlockSpan& b, uint8_t first, uint8_t active, uint8_t second,
                     uint16_t frames);

// Whether motion n of the motion table may be handed to a controller of the class: the table's
// count and entry, the record's head, event table and offset lists, and the data they name lie
// inside the block (one report otherwise). A motion the table lacks is no motion, not a fault.
bool event_motion_ok(const EventBlockSpan& b, uint32_t table, uint32_t n, uint32_t class_index);

// Opcode 16.
int32_t event_op_actor(ProgressRecord& p, const EventBlockSpan& b);
