#pragma once
// The operations the game code calls on a built model: visibility groups, joint attachment, the
// GS words of a part's packets, textures and palettes, UV scroll, light matrices, morph targets,
// vertex queries, the keyed parameter list of a part and walks over parts and strips. Each takes
// effect when the model is next drawn unless it names a frame buffer. A part, joint or strip
// index outside the model is reported once per site and changes nothing.
#include <cstdint>

#include "sdk/vu0_types.h"

struct Model;
struct ModelPart;
struct StripDescriptor;
struct TextureRecord;

// Visibility groups: n = 0-7, mask 1 << n.
void model_show_group(Model* model, uint32_t n);
void model_hide_group(Model* model, uint32_t n);
// Shows the parts of group n and of group 0, hides every other part.
void model_show_only_group(Model* model, uint32_t n);

// Bone 255 (-1 as a signed byte) = the other model's root matrix, else its world matrix b.
inline constexpr uint8_t kModelBoneRoot = 255;
// Joint j follows the other model's bone with local translation (x, y, z); its rotation rows
// stay as they are.
void model_joint_attach(Model* model, uint32_t j, const Model* other, uint8_t bone, float x,
                        float y, float z);
// The same parent; local matrix = the rotation of the three angles with translation (x, y, z).
void model_joint_attach_rotated(Model* model, uint32_t j, const Model* other, uint8_t bone, float x,
                                float y, float z, int16_t ax, int16_t ay, int16_t az);

// GS words of a part's material packet and strip texture packets.
void model_set_alpha_blend_all(Model* model, uint32_t lo, uint32_t hi);
// Blending off; the part id returns to the record's or the derived value.
void model_part_clear_alpha_blend(Model* model, uint32_t i);
void model_clear_alpha_blend_all(Model* model);
// Part flag 0x10000: drawn in the translucent mask pass.
void model_part_set_translucent(Model* model, uint32_t i);
void model_part_clear_translucent(Model* model, uint32_t i);
void model_set_alpha_ref_all(Model* model, uint32_t a);
// TEST back to 0x517FD; TCC cleared in every strip's TEX0.
void model_part_reset_test(Model* model, uint32_t i);
void model_reset_test_all(Model* model);
// TEST of part i's material packet to the given 64-bit value.
void model_part_set_test(Model* model, uint32_t i, uint64_t test);
// Low 16 bits of PRIM = (PRIM & a) | b.
void model_part_mask_prim(Model* model, uint32_t i, uint32_t a, uint32_t b);
void model_mask_prim_all(Model* model, uint32_t a, uint32_t b);
void model_part_set_tex1(Model* model, uint32_t i, uint32_t lcm, uint32_t mxl, uint32_t mmag,
                         uint32_t mmin, uint32_t l, uint32_t k);
void model_part_set_variant(Model* model, uint32_t i, uint32_t v);
// Variant v in every part (0 the clipping program, 1 without clipping).
void model_set_detail_level(Model* model, uint32_t v);
// Copies the micro-program table's entry for the part's variant into its tag slot of buffer b.
void model_part_apply_variant(Model* model, ModelPart* part, uint32_t b);
// v & 0xFF non-zero: id (v + 247) | 0x80; else the id derived from the part's address for id
// classes 0 and 1, and nothing for other classes.
void model_part_set_part_id(Model* model, uint32_t i, uint32_t v);
void model_part_set_part_id_raw(Model* model, uint32_t i, uint32_t v);
void model_set_part_id_all(Model* model, uint32_t v);
void model_part_set_colour(Model* model, uint32_t i, uint32_t r, uint32_t g, uint32_t b);

// Textures: TEX0 values from the model's texture set through vram_tex_regs.
void model_set_texture_source(Model* model, TextureRecord* set, uint32_t offset);
// Every strip's TEX0 upper word from palette n, keeping its own TH top bit, TCC and TFX.
void model_set_palette_bank(Model* model, uint32_t n);
void model_part_set_palette(Model* model, uint32_t i, uint32_t n);

// UV scroll: destination coordinates = base coordinates + (u, v) in 16-bit sums, then render
// command 11 for the destination. A destination whose coordinates are the base's own is refused.
void model_packet_set_uv_offset(Model* model, StripDescriptor* destination,
                                const StripDescriptor* base, uint32_t u, uint32_t v);
// The same for every strip of part i: frame buffer b's descriptors from the chunk's.
void model_part_scroll_uv(Model* model, uint32_t i, uint32_t du, uint32_t dv, uint32_t b);
// Private descriptors and per-buffer texture-coordinate copies for part i, placed from buffer
// or, when it is 0, from the resident top (which moves past them); returns their end.
uint32_t model_part_rebuild(Model* model, uint32_t i, uint32_t buffer);

// Light matrices of the current frame buffer.
void model_set_light_colour_matrix(Model* model, const Mat4& m);
void model_set_light_direction_matrix(Model* model, const Mat4& m);
// Direction matrix zero, colour rows (1, 1, 1, as before).
void model_reset_light_colours(Model* model);

// Morph targets into the current frame buffer's positions: part i, or -1 for every part but
// the cloth parts.
inline constexpr int32_t kModelAllParts = -1;
void model_apply_morph(Model* model, int32_t i);
// Every weight 0 and the base positions in both frame buffers.
void model_reset_morphs(Model* model);

// Vertex queries; a packed vertex is strip << 16 | index.
int32_t model_find_nearest_vertex(const Model* model, uint32_t i, const Vec4& point);
// That vertex's x, y, z in the current frame buffer's descriptor; null outside the part.
float* model_vertex_pointer(const Model* model, uint32_t i, uint32_t packed);

// A node of a part's keyed parameter list, in console memory; its data follows.
struct ModelPartNode {
  uint32_t key;
  uint32_t next;  // console address, 0 = last
};
static_assert(sizeof(ModelPartNode) == 8);
ModelPartNode* model_part_list_find(const ModelPart* part, uint32_t key);
// Appends node with the key at the tail; a node already in the list is refused.
void model_part_list_append(ModelPart* part, ModelPartNode* node, uint32_t key);
// Unlinks every node with the key, or only node when it is given.
void model_part_list_remove(ModelPart* part, uint32_t key, ModelPartNode* node);

// Walks in part order, strips in order.
using ModelPartFn = void (*)(Model* model, ModelPart* part, uint32_t index);
using ModelPartPacketFn = void (*)(Model* model, ModelPart* part, uint32_t* packet);
using ModelPartPacket2Fn = void (*)(Model* model, ModelPart* part, StripDescriptor* descriptor,
                                    uint32_t* packet);
using ModelPacketFn = void (*)(Model* model, uint32_t part, uint32_t strip,
                               StripDescriptor* descriptor, void* user);
void model_for_each_part(Model* model, ModelPartFn fn);
// fn with each strip's texture packet.
void model_for_each_part_packet(Model* model, ModelPartPacketFn fn);
// fn with each strip's frame-buffer-0 descriptor and texture packet; the wrappers run the walk
// once (current frame buffer) or twice (both), alike each time.
void model_for_each_part_packet2(Model* model, ModelPartPacket2Fn fn);
void model_for_each_part_packet2_cur(Model* model, ModelPartPacket2Fn fn);
void model_for_each_part_packet2_both(Model* model, ModelPartPacket2Fn fn);
// fn with each strip's frame-buffer-b descriptor, then that strip's block of buffer b is
// re-pointed at the descriptor's arrays.
void model_for_each_packet(Model* model, ModelPacketFn fn, uint32_t b, void* user);
void model_for_each_packet_cur(Model* model, ModelPacketFn fn, void* user);
void model_for_each_packet_both(Model* model, ModelPacketFn fn, void* user);

// Prints the value, then (unless part i is hidden) reports every weight word of its strips in
// both frame buffers whose two 5-bit weights do not sum to 31, and queues render command 11
// for each strip.
void model_check_colour_weights(Model* model, uint32_t i, uint32_t value);

// Part set-up steps the operations share (private descriptors, texture-coordinate copies
// with render command 7, the id derived from the part's address).
void model_part_own_descriptors(ModelPart* part, uint32_t* buffer);
void model_strip_own_texcoords(ModelPart* part, uint32_t strip, uint32_t* buffer);
// Id class 0: 188-246, 1: 129-187, from the part's console address; other classes 128.
uint32_t model_part_derived_id(const ModelPart* part);
