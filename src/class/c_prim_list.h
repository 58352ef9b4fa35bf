#pragma once
// Primitive lists: drawing that is not a model fills small primitive records in the frame
// packet arena and inserts them into a bucket of a list; once a frame each list is turned into
// GIF-tagged GS data in DMA packets and linked into an ordering-table layer.
#include <cstdint>

// Bucket words and record links are console addresses: an empty bucket names the next bucket
// word, the last bucket word holds 0, and a record's word 0 holds the link it displaced with
// bit 31 set.
struct PrimList {
  uint32_t buckets[2] = {};  // console addresses of the two frames' bucket arrays
  uint32_t current = 0;      // this frame's array
  uint32_t count = 0;
};

// The system object's four lists: the main list (1024 buckets, layer 12) and lists B, C and D
// (8 buckets each, layers 6, 9 and 15; D is the 2D overlay).
enum PrimListId : uint32_t { kPrimListMain, kPrimListB, kPrimListC, kPrimListOverlay };
extern PrimList g_PrimLists[4];
inline constexpr uint32_t kPrimListLayer[4] = {12, 6, 9, 15};
// Sets the four lists up over the system object's bucket memory and clears them.
void prim_lists_init();

inline constexpr uint32_t kPrimLinkFlag = 0x80000000u;

// Control word (word 1) fields.
inline constexpr uint32_t prim_control(uint32_t kind, uint32_t size_qw, uint32_t alpha,
                                       uint32_t prim) {
  return (kind << 26) | ((size_qw & 0x7f) << 19) | ((alpha & 0xff) << 11) | (prim & 0x7ff);
}
inline constexpr uint32_t prim_kind(uint32_t control) { return control >> 26; }
inline constexpr uint32_t prim_size(uint32_t control) { return (control >> 19) & 0x7f; }

// The two arrays are the n words at `bucket_memory` and the n after them.
void prim_list_init(PrimList* list, uint32_t bucket_memory, uint32_t n);
// Selects this frame's array (the system object's buffer index) and links every bucket on.
void prim_list_clear(PrimList* list);
void prim_list_insert(PrimList* list, void* record, uint32_t n);
void prim_list_add(PrimList* list, void* record);
// Builds the list at the packet cursor (rounded up to 16) and links the chain into layer
// `layer` of this frame's ordering table; the cursor moves to the end.
void prim_list_flush(PrimList* list, uint32_t layer);
// Builds the packets in [start, limit) and returns the end (after the end tag), or 0 when not
// even the empty packet fits.
uint32_t prim_list_build(uint32_t start, uint32_t limit, const PrimList* list);
// Writes at `start` a next tag to `next` counting the data up to `end`, sent to the GIF.
void prim_packet_close(uint32_t end, uint32_t start, uint32_t next);

struct DmaTag;
// Writes the fixed GS state-reset packet (4 quadwords: TEST_1 0x517fd, RGBAQ 5, TEX1_1 0x360).
void prim_state_reset_init(uint32_t* packet);
// Inserts the chain [start, end] into bucket depth >> 6 of the main list with a state-reset
// chain behind it (end becomes a next tag to it); nothing when the arena is full.
void prim_list_insert_model(DmaTag* start, DmaTag* end, int32_t depth);
