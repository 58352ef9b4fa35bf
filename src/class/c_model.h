#pragma once
// Models: the model chunk of a data file, the records a built model keeps in its owner's
// console memory, and construction. Every pointer field holds a console address.
#include <cstddef>
#include <cstdint>

#include "sdk/vu0_types.h"

struct TextureRecord;

// Model chunk header; the part records follow it.
struct ModelChunk {
  uint16_t part_count;
  uint16_t joint_count;  // 1 after the layout when there is no skeleton block
  uint32_t unused04;
  uint32_t flags;     // kModelChunkRelocated
  uint32_t skeleton;  // offset, then address, of the skeleton block; 0 = none
};
static_assert(sizeof(ModelChunk) == 16);
inline constexpr uint32_t kModelChunkRelocated = 0x80;

// Offsets relative to the block itself; the layout resolves them.
struct ModelSkeletonBlock {
  uint32_t parents;  // one byte a joint, 255 = child of the root matrix
  uint32_t types;    // one byte a joint
  uint32_t binds;    // 16 bytes a joint: x, y, z, bone length
  uint16_t joint_count;
  uint16_t unused0e;
};
static_assert(sizeof(ModelSkeletonBlock) == 16);

struct ModelPartRecord {
  float centre[3];
  float radius;
  uint8_t unused10[8];
  uint8_t groups;    // bit n = group n; 0x80 alone starts the part hidden
  uint8_t joint;     // whose skinning matrix places the centre
  uint8_t id_class;  // first record: the chunk's geometry format
  uint8_t unused1b;
  uint32_t flags;
  uint32_t strips;  // StripDescriptor array
  uint8_t strip_count;
  uint8_t unused25;
  uint16_t alpha;  // ALPHA selector with flags 0x01 | 0x20
  uint8_t flip_a;
  uint8_t flip_b;
  uint16_t flip_c;
  uint32_t unused2c;
  uint32_t scroll_steps;  // UV-scroll step table, 0 = none
  uint8_t scroll_mask_b;
  uint8_t scroll_mask_a;
  uint8_t red, green, blue;
  uint8_t colour_sets;
  uint8_t part_id;  // 0 = derived from the part's address
  uint8_t unused3b[21];
};
static_assert(sizeof(ModelPartRecord) == 80);
// The vertex manager reads these fields at fixed offsets of its own.
static_assert(offsetof(ModelPartRecord, id_class) == 0x1A);
static_assert(offsetof(ModelPartRecord, strips) == 0x20);
static_assert(offsetof(ModelPartRecord, strip_count) == 0x24);
static_assert(offsetof(ModelPartRecord, part_id) == 0x3A);
inline constexpr uint32_t kModelChunkHeaderSize = sizeof(ModelChunk);

struct StripDescriptor {
  uint16_t vertex_count;
  uint8_t texture;
  uint8_t palette;
  uint32_t positions;          // N x 3 floats
  uint32_t normals;            // N x 3 floats
  uint32_t texcoords;          // N x two 16-bit values
  uint32_t joints_or_colours;  // format 0: N x 2 bytes; format 1: N x 4 bytes
  uint32_t weights_or_sets;    // format 0: N x 16 bits; format 1: table of C colour arrays
  uint32_t morphs;             // MorphTable, 0 = none
};
static_assert(sizeof(StripDescriptor) == 28);
static_assert(offsetof(StripDescriptor, positions) == 0x04);
static_assert(offsetof(StripDescriptor, joints_or_colours) == 0x10);
static_assert(offsetof(StripDescriptor, morphs) == 0x18);

// The table's count and a spare word lie before it; T offsets to N x 3 float deltas follow.
struct MorphTableHead {
  uint32_t target_count;
  uint32_t word;
};
static_assert(sizeof(MorphTableHead) == 8);

// Geometry formats (byte 0x1A of the first record).
inline constexpr uint8_t kModelFormatSkinned = 0;
inline constexpr uint8_t kModelFormatColourSets = 1;

struct alignas(16) ModelJoint {
  Mat4 local;
  Mat4 inverse_bind;
  Mat4 blend_source;
  uint32_t parent_matrix;
  uint8_t marker;
  uint8_t parent;
  uint16_t flags;
  int16_t angles[3];
  uint8_t spare[18];
};
static_assert(sizeof(ModelJoint) == 224);

// Per frame buffer pointers of a part's chain.
struct ModelPartChain {
  uint32_t header_next;  // the header's next-tag, for part 0
  uint32_t next_tag;
  uint32_t chain_start;
  uint32_t first_strip_block;
  uint32_t program_slot;
  uint32_t chain_start2;
  uint32_t call_tag;
};

struct alignas(16) ModelPart {
  uint8_t drawn;
  uint8_t strip_count;
  uint8_t variant;
  uint8_t spare03;
  uint32_t flags;
  uint32_t material;        // the material packet below
  uint32_t strip_textures;  // one packet address a strip
  uint32_t word10;
  uint32_t cloth_grid;
  uint32_t strip_pairs;  // two StripDescriptor addresses a strip (frame buffer 0, 1)
  float value1c;         // 0.02 after set-up
  uint32_t zeroed[4];
  uint32_t keyed_list;
  ModelPartChain chain[2];
  uint32_t record;
  uint16_t morph_count;
  uint16_t spare72;
  uint32_t morph_word;
  uint32_t morph_weights;
  uint32_t spare7c;
  uint32_t material_packet[28];  // 7 quadwords
  uint8_t spare_end[160];
};
static_assert(sizeof(ModelPart) == 400);

// Part flags.
inline constexpr uint32_t kPartAlphaBlend = 0x1;
inline constexpr uint32_t kPartAlphaRef = 0x2;
inline constexpr uint32_t kPartNoFog = 0x10;
inline constexpr uint32_t kPartVariant14 = 0x4000;
inline constexpr uint32_t kPartHidden = 0x8000000;
inline constexpr uint32_t kPartOwnsDescriptors = 0x80000000;

// Per frame buffer pointers into the header packet.
struct ModelBufferPointers {
  uint32_t chain_start;
  uint32_t end_tag;
  uint32_t header_ref;
  uint32_t header_gif;
  uint32_t light_colour;
  uint32_t light_direction;
  uint32_t skinning;
};

struct alignas(16) Model {
  uint32_t class_index;  // index into the ModelBase table
  uint32_t flags;
  uint32_t spare08[2];
  Mat4 root;
  uint32_t spare_words[2];
  uint16_t part_count;
  uint16_t joint_count;
  uint32_t parents, types, binds;
  uint32_t chunk;
  uint32_t parts;
  uint32_t joints;
  float bound_radius;
  uint32_t bound_centre;
  uint32_t texture_set;
  uint32_t world;
  uint32_t spare84[3];
  Mat4 special;  // read by the flag-0x200 pass
  ModelBufferPointers buffer[2];
  uint32_t programs;  // 17 micro-program symbol addresses
  uint8_t format;
  uint8_t visible_groups;
  uint16_t spare10e;
  uint32_t skinning;
  uint32_t texture_param;
  uint32_t cur_chain_start;
  uint32_t cur_end_tag;
  uint32_t cur_light_colour;
  uint32_t cur_light_direction;
  uint32_t cur_header_ref;
  uint32_t cur_header_gif;
  // Without a skeleton block the table pointers name these: parents and types 0xFF, 0xFF,
  // 0x01, 0x01, bind (0, 0, 0, 1.0); the identity is the parent matrix of type-8 joints.
  uint8_t default_parents[4];
  uint8_t default_types[4];
  uint32_t spare138[2];
  Vec4 default_bind;
  Mat4 identity;
};
static_assert(sizeof(Model) == 400);

// The class's operations; Model's own table is entry 0, other model kinds add theirs.
struct ModelBase {
  uint32_t (*layout)(Model* model, uint32_t buffer);
  void (*refresh_buffer)(Model* model, uint32_t n);
};
inline constexpr uint32_t kModelClassModel = 0;
inline constexpr uint32_t kModelClassCount = 4;
// The table the class index names; an entry left empty does nothing.
extern ModelBase g_ModelClasses[kModelClassCount];

// Offsets to addresses in place, once (flag 0x80), then render command 6 with the chunk.
void model_chunk_relocate(uint32_t chunk);
// Reports once, then turns a relocated chunk (console address) back into offsets. A chunk whose
// relocated words describe no chunk the check accepts (within its memory region) is reported and
// left as it lies, since undoing it could not give back what was read.
void model_chunk_unrelocate(uint32_t chunk);
// True when every count, offset and array the layout and drawing read lies inside the size
// bytes of the unrelocated chunk at data, on the boundary its readers need, no two records share
// the words relocation writes, and its layout fits in console memory; a chunk that fails is
// reported.
bool model_chunk_check(uint32_t chunk, uint32_t size);

// Bytes model_init takes for a chunk of format 0 (relocates it first); 0 for other formats and
// for a figure past 32 bits.
uint32_t model_buffer_size(uint32_t chunk);
// Builds the model from the chunk into buffer; returns the first byte after the used buffer.
uint32_t model_init(Model* model, uint32_t chunk, TextureRecord* set, uint32_t buffer,
                    uint32_t texture_param);
// The first operation of Model: lays the work memory out from buffer, returns its end.
uint32_t model_layout(Model* model, uint32_t buffer);
void model_init_joints(Model* model);

// Part set-up, both passes (buffer moves on by the private copies it takes).
void model_build_part_materials(Model* model, uint32_t* buffer);
void model_build_parts(Model* model, uint32_t* buffer);
// Blending with ALPHA (lo, hi): part flag 0x1, part id 128, PRIM ABE, TCC in every strip's TEX0.
void model_part_set_alpha_blend(Model* model, uint32_t i, uint32_t lo, uint32_t hi);
// Alpha test GEQUAL a, failing pixels kept; TCC in every strip's TEX0.
void model_part_set_alpha_ref(Model* model, uint32_t i, uint32_t a);
// The part id the micro program reads: record value v gives (v + 247) | 0x80, 0 one derived
// from the part's console address by its id class (0: 188-246, 1: 129-187, other: 128).
uint32_t model_part_default_id(const ModelPart* part);

ModelPart* model_part(const Model* model, uint32_t index);
ModelJoint* model_joint(const Model* model, uint32_t index);
// Joint j's world matrix; null for a null model, one without world matrices (world 0) or a joint
// outside joint_count.
Mat4* model_world_matrix(Model* model, uint32_t joint);
const Mat4* model_world_matrix(const Model* model, uint32_t joint);
const ModelPartRecord* model_part_record(const ModelPart* part);
StripDescriptor* model_strip(const ModelPart* part, uint32_t strip, uint32_t buffer);

// The texture-animation manager's registrations, which live a layer up: it installs them.
struct ModelTexAnimHooks {
  void (*flip_add)(uint32_t part, uint32_t texture, uint32_t palette, uint32_t delay, Model* model);
  void (*scroll_add)(uint32_t part, uint32_t texture, uint32_t steps, uint32_t step_table,
                     Model* model);
};
void model_set_texanim_hooks(const ModelTexAnimHooks* hooks);

// ---- Drawing: the per-buffer DMA chains, the frame's matrices and packets, the extra passes ----
struct DmaTag;
struct AngleVec;

// Model flags.
inline constexpr uint32_t kModelFlagHidden = 0x1;
inline constexpr uint32_t kModelFlagViewTest = 0x20;
inline constexpr uint32_t kModelFlagWorldFrozen = 0x40;
inline constexpr uint32_t kModelFlagDistanceFog = 0x100;
inline constexpr uint32_t kModelFlagAlwaysClip = 0x200;
// Part flags the drawing reads.
inline constexpr uint32_t kPartSpecialMask = 0x2781;  // any of these needs a packet of its own
inline constexpr uint32_t kPartMaskTranslucent = 0x10000;
// Joint flag: a chain drives the world matrix.
inline constexpr uint16_t kJointChainDriven = 0x40;

// Micro-program variants: index into the program table, which names a micro program by number.
inline constexpr uint32_t kModelVariantCount = 17;
inline constexpr uint8_t kModelVariantProgram[kModelVariantCount] = {
    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 8};
inline constexpr uint32_t kMaskPassCloth = 27;  // program of the mask pass for variant 14
// Fills the system's table of the variants' micro-program symbol addresses and returns its
// console address (0 when the system blocks are not carved).
uint32_t model_program_table();

// The layout's last step: both frame buffers' header packets and part chains from buffer, every
// word written; returns the end.
uint32_t model_build_chains(Model* model, uint32_t buffer);
// Re-points frame buffer n's strip blocks at that buffer's strip descriptors.
void model_refresh_buffer(Model* model, uint32_t n);

void model_compute_world_matrices(Model* model, const Vec4& position, const AngleVec& angles);
void model_select_frame_buffer(Model* model);
// Builds the frame's packets and links the chain into list (a slot) or, null, layer 7.
void model_draw(Model* model, DmaTag* list);
// The packets of every visible part for the current frame buffer (mode 2, the one mode callers
// use) inserted into the chain after `slot`; nothing without a slot.
void model_draw_to_chain(Model* model, DmaTag* slot, uint32_t mode);
void model_build_packets(Model* model);
void model_distance_fog(Model* model);
// out = (v.x, v.y, v.z, 1) x matrix.
void model_transform_point(Vec4& out, const Mat4& matrix, const Vec4& v);
// 1 when nothing was linked (hidden model or drawing paused).
int32_t model_link_chain(Model* model);
void model_draw_mask_pass(Model* model, DmaTag* slot, uint32_t translucent);
void model_draw_lit_pass(Model* model, DmaTag* const* slots);
// Links the model's shown parts of the current frame buffer (with translucent set, those outside
// the translucent pass) behind the DMA next tag and goes on to the address the tag held; nothing
// while the model is hidden (flag 0x1). Used to draw a model into a shadow target.
void model_draw_caster(Model* model, DmaTag* next, uint32_t translucent);
// The 4-quadword GIF part of a default material: TEST 0x517FD, ALPHA 0x44, PRIM 0x3C.
void model_material_gif_init(uint32_t* out);

// What the model drawing reads of the view and the stage, which live a layer up: the view object
// installs them. Without hooks (or an empty entry) depth-listed parts are not linked, the
// camera's matrices read as the identity, and there is no distance fog colour or scale.
struct ModelViewHooks {
  // Inserts [start, end] in front of slot depth >> 6 of depth list 0 of the current buffer.
  void (*list0_insert)(DmaTag* start, DmaTag* end, int32_t depth);
  const Mat4* (*world_to_view)();
  const Mat4* (*view_to_screen)();
  uint32_t (*fog_colour)();
  float (*fog_scale)();
};
void model_set_view_hooks(const ModelViewHooks* hooks);

// The operations on a built model.
#include "class/c_model_ops.h"
