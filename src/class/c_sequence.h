#pragma once
// Sequences: morph-target weights played from 'SSQ' sequence data or 'FCE' face data onto a
// model, and the registry of loaded sequence chunks and parameter blocks by their three key
// bytes. The registry's nodes and the players live in console memory; data are console
// addresses read in place.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct HeapAllocator;
struct Model;

// A registry node (12 bytes).
struct SequenceNode {
  uint32_t next;
  uint32_t data;
  uint8_t key[3];
  uint8_t spare;
};
static_assert(sizeof(SequenceNode) == 12);

inline constexpr uint32_t kSeqAreaNodes = 16;
struct SequenceRegistry {
  uint32_t head[2];  // list 0 sequence data, list 1 parameter blocks
  uint32_t pool;     // kSeqAreaNodes nodes for area data
  uint32_t pool_count;
  uint32_t magic;  // set while the record is the registry's
};

// Empties both lists and the pool; the registry is carved from console memory on first use.
void seqreg_init();
// The heap resident nodes come from (the game heap); until it is given they are refused.
void seqreg_set_heap(HeapAllocator* heap);
// k0 != 0: resident data, a node from the heap; k0 = 0: area data, the next pool node. A node
// that cannot be had refuses the chunk with one report.
void seqreg_add_sequence(uint32_t data, uint8_t k0, uint8_t k1, uint8_t k2);
void seqreg_add_param(uint32_t data, uint8_t k0, uint8_t k1, uint8_t k2);
uint32_t seqreg_find_ssq(uint8_t k0, uint8_t k1, uint8_t k2);
uint32_t seqreg_find_fce(uint8_t k0, uint8_t k1, uint8_t k2);
// The third key byte is not compared.
uint32_t seqreg_find_param(uint8_t k0, uint8_t k1);
void seqreg_drop_resident();
void seqreg_drop_area();

inline constexpr uint32_t kSeqFaceChannels = 16;
// In the game object.
struct SequencePlayer {
  float look[4];  // a, b, 1.0, 0.0
  emu::cptr<Model> model;
  uint32_t data;
  int32_t frame;
  uint8_t sequence;
  uint8_t face_mode;
  int16_t spare;
  int32_t face_part;   // -1 none
  int32_t look_joint;  // -1 none
  uint32_t visibility_test;
  int32_t length;
  uint32_t face_key;
  uint16_t channel_key[kSeqFaceChannels];
  uint32_t pending;
  uint32_t update_enabled;
  uint8_t bound;
  uint8_t spare_end[3];
};

void seq_init(SequencePlayer* p);
// 1 when bound; null or unknown data leave the player unbound (0).
uint32_t seq_bind(SequencePlayer* p, uint32_t data, Model* model);
uint32_t seq_set(SequencePlayer* p, uint32_t n);
void seq_set_frame(SequencePlayer* p, int32_t f);
void seq_advance(SequencePlayer* p, int32_t n);
void seq_rewind(SequencePlayer* p, int32_t n);
void seq_apply(SequencePlayer* p);
int32_t seq_frame_update(SequencePlayer* p);
bool seq_is_at_end(const SequencePlayer* p);
bool seq_is_at_start(const SequencePlayer* p);
int32_t seq_get_length(const SequencePlayer* p);
void seq_set_update_enabled(SequencePlayer* p, uint32_t v);
void seq_disable_look(SequencePlayer* p);

// Helpers of the binding, exposed for their callers in the object code.
int32_t seq_find_face_part(const Model* model);
int32_t seq_find_face_joint(const Model* model);
void seq_update_length(SequencePlayer* p);
void seq_look_matrix(Mat4* out, float a, float b);
