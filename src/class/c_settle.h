#pragma once
// The store of settled states of point chains and cloth: record lists from resource chunks of
// type 149, looked up on an event's camera cuts so that a cut always shows the same hang.
#include <cstdint>

// One record of a list: this header, then its payload; the next record follows the payload.
struct SettleRecord {
  uint16_t frame;  // event frame at which the state applies; lists rise by frame
  uint8_t kind;    // kSettleChainState or kSettleClothState
  uint8_t unused3;
  uint32_t size;  // payload bytes
  uint8_t cls, obj_kind, variant;
  uint8_t count;  // chain count (chain state) or cloth index (cloth state)
  uint32_t unused12;
};
static_assert(sizeof(SettleRecord) == 16);

inline constexpr uint8_t kSettleClothState = 0;
inline constexpr uint8_t kSettleChainState = 1;

// Groups: the default group and the object groups A-D (B is stored, never read), 16 slots each
// keyed by the event's list and number; the store's 96 slots leave the last 16 unused.
inline constexpr uint8_t kSettleDefault = 0;
inline constexpr uint8_t kSettleGroupA = 1;
inline constexpr uint8_t kSettleGroupB = 2;
inline constexpr uint8_t kSettleGroupC = 3;
inline constexpr uint8_t kSettleGroupD = 4;
inline constexpr int kSettleSlotsPerGroup = 16;
inline constexpr int kSettleSlotCount = 96;

// Empties the store (the area load, before the area's chunks arrive).
void settle_store_init();
// True when a type-149 chunk of size bytes at data (console address) with these id bytes names a
// slot of the store and its whole record list lies inside the chunk; otherwise reports once and
// answers false. The resource manager asks before it hands the chunk on.
bool settle_chunk_check(uint32_t data, uint32_t size, uint8_t b1, uint8_t b2, uint8_t b3);
// Stores the chunk's record list in its slot (id byte 1: 0 default group, list 16 bytes in;
// otherwise object group b3 >> 4, list at the chunk). A slot outside the store is ignored.
void settle_store_add(uint32_t data, uint32_t size, uint8_t b1, uint8_t b2, uint8_t b3);

// The payload (console address) of the first record in the group's slot for the running event
// whose frame is the event's current frame and whose kind, class, kind byte, variant (not
// compared when variant < 0) and count match, and whose payload holds at least need bytes; 0
// when there is none.
uint32_t settle_find(uint8_t group, uint8_t record_kind, uint8_t cls, uint8_t kind, int32_t variant,
                     uint8_t count, uint32_t need);
