#pragma once
// The stage model: an area's static scenery, a model (class/c_model.h) with a layout and chains
// of its own, part groups moved by 4x4 matrices, a bound list of per-part matrices, vertex-colour
// blending and per-part program modes. It is built in place in a stage slot.
#include <cstdint>

#include "class/c_model.h"
#include "game/stage/stage_slot.h"

// The model class index of stage models in g_ModelClasses.
inline constexpr uint32_t kModelClassStage = 1;
inline constexpr uint32_t kStageProgramCount = 16;
inline constexpr uint32_t kStageProgramBlockBytes = 16;
inline constexpr uint32_t kStageGroupMax = 8;  // a part's group mask is one byte

struct alignas(16) StageModel {
  Model base;
  uint32_t active_groups;   // bit g: group g has a matrix
  uint32_t group_count;     // G: the highest bit length of any part's group mask
  uint32_t group_matrices;  // console addresses of G matrices each: identity at layout
  uint32_t group_screen;    // world-to-screen after group matrix g, per frame
  uint32_t group_clip;      // clip after group matrix g, per frame
  uint32_t bound_list;      // StagePartMatrix records in caller memory
  uint32_t bound_count;
};
static_assert(sizeof(StageModel) <= kStageModelStorageBytes);

// A part-matrix record of a bound list (80 bytes, caller memory).
struct StagePartMatrix {
  Mat4 matrix;
  uint32_t part;
  uint8_t unused[12];
};
static_assert(sizeof(StagePartMatrix) == 80);

// The stage model chunk's part record flags the stage reads.
inline constexpr uint32_t kStageRecAlpha = 0x1;
inline constexpr uint32_t kStageRecList1 = 0x1000;
inline constexpr uint32_t kStageRecList2 = 0x8000;
// Part flags of a stage model's parts (the base's flag word).
inline constexpr uint32_t kStagePartProgramBit = 0x4;
inline constexpr uint32_t kStagePartTex1 = 0x20;
inline constexpr uint32_t kStagePartNoCull = 0x40;
inline constexpr uint32_t kStagePartOwnTransform = 0x8000;

// The largest vertex run one GIF tag can count (NLOOP has 15 bits), kept a multiple of 16 so
// every batch's arrays start on a quadword.
inline constexpr uint32_t kStageBatchMax = 32752;
inline constexpr uint32_t kStageBatchOverlap = 2;  // a strip goes on from the two vertices before

// Sets the StageModel class in storage (its model kind) and returns it.
StageModel* scr_model_construct(void* storage);
// Operation 0 of the class: lays the work buffer out from start, returns its end.
uint32_t scr_model_layout(Model* model, uint32_t start);
// Bytes scr_model_layout takes for the chunk (relocated or not), counted wide.
uint64_t scr_model_buffer_size(uint32_t chunk);
// Operation 1: re-points buffer b's vertex reference tags at its current descriptors.
void v_tag_chunk_trans_update(Model* model, uint32_t b);

// The stage class's table of sixteen program-block addresses (0 when console memory is full).
uint32_t scr_program_table();
// Batches of a packet of n vertices: {first vertex, count} of batch k.
uint32_t scr_batch_count(uint32_t n);
void scr_batch(uint32_t n, uint32_t k, uint32_t* first, uint32_t* count);

// Group matrix n (null at or above the model's group count).
Mat4* scr_group_params(StageModel* model, uint32_t n);
// Copies m into group n and activates it; a group at or above G is refused (reported).
void scr_group_set_param(StageModel* model, uint32_t n, const Mat4& m);
// Binds count part-matrix records at console address list (they stay in caller memory).
void scr_bind_part_list(StageModel* model, uint32_t list, uint32_t count);
// Rewrites buffer b's vertex colours of every coloured part: set n blended with the base colours
// by t in 0..1; n < 0 restores the base colours.
void scr_vertex_colour_blend(StageModel* model, int32_t n, float t, uint32_t b);
// The part's work block (key 3 of its keyed list), allocated once, which gives it its own
// transform (flag 0x8000); null when the work heap has none to give.
struct ModelPartNode;
ModelPartNode* scr_part_work_block(ModelPart* part);
// A strip's vertex work block: a descriptor of its own (32 bytes), then texture coordinates and
// colours of its own for the whole 16-vertex groups the strip blocks stream (8 bytes a vertex);
// positions and normals stay those of the strip. Its byte count for strip s of part:
uint32_t scr_vertex_block_bytes(const ModelPart* part, uint32_t s);
// Binds block (16-byte aligned, scr_vertex_block_bytes long) as strip s's descriptor in both
// frame buffers, its coordinates and colours copied from buffer 0's; the batches take it at
// the model's next re-pointing of its vertex references (operation 1). Returns the descriptor.
StripDescriptor* scr_vertex_block_bind(ModelPart* part, uint32_t s, void* block);
// Strip s's bound work block, null when the strip draws from descriptors that are not one.
StripDescriptor* scr_vertex_block(const ModelPart* part, uint32_t s);
// Tells the renderer that a block's vertex data changed.
void scr_vertex_block_upload(const StripDescriptor* block);
// The stage model of slot i, null when the slot is empty.
StageModel* scr_slot_model(uint32_t i);
// Calls visit for every part of the stage models loaded for the area, slot by slot in part
// order, with its record's flags and its own flags (which visit may change).
void scr_stage_parts_each(void (*visit)(uint32_t record_flags, uint32_t* part_flags));
// Builds at out (80 bytes) a stand-alone chain that draws part of buffer b: the header's GS
// packet, the light matrices, the material, the program tag, then on into the part chain's
// call of its vertices. Returns the end of the block.
uint32_t model_part_sorted_chain(Model* model, uint32_t out, ModelPart* part, uint32_t b);

// 2 when one of the first `lights` lights of buffer b's light matrices (position in column j of
// the second, range in element 3 of row j of the first) reaches the part record's bounding
// sphere, else 0.
uint32_t scr_part_lit_test(const Model* model, uint32_t b, uint32_t lights,
                           const ModelPartRecord* record);

struct DmaTag;
// The opaque, visible parts of slot 0 for the current buffer, with program mode + 8, inserted
// after `at` behind the header (the mirror pass). The second value is not read.
void scr_slot_draw_pass(DmaTag* at, uint32_t unused);
// Part `part` of slot `slot` inserted after `at`, drawn from the other frame buffer's call tag
// and light matrices (whatever the cull test or depth would say). The last value is not read.
void scr_draw_part(int32_t slot, uint32_t part, DmaTag* at, uint32_t unused);
