/*
 * Measures and fills the single block of memory that a built model lives in. model_buffer_size
 * adds up the bytes without touching a model. model_init then resets the model and hands the block
 * to the layout step of its class, which places matrices, joints, parts, weights, strip tables and
 * packets one after another. The sums in layout_bytes follow the same order as the placements in
 * model_layout, so a change to one needs the same change in the other. Addresses are kept as
 * 32-bit console addresses, with 0 meaning not there.
 */
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_chunk_view.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kWorldBytes = sizeof(Mat4);
constexpr uint32_t kPartsSlack = 32;
constexpr uint32_t kStripPairBytes = 8;
constexpr uint32_t kStripTexturePacketBytes = 64;
constexpr uint8_t kJointTypeFree = 8;
constexpr uint8_t kNoParent = 255;
// Header packet: 14 quadwords before the skinning matrices; part chain: 5 quadwords and the ret
// around its strip blocks of 12 quadwords; one closing end tag.
constexpr uint32_t kHeaderBytes = 224;
constexpr uint32_t kPartChainBytes = 96;
constexpr uint32_t kStripBlockBytes = 192;
constexpr uint32_t kEndTagBytes = 16;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }
// Sums are kept in 64 bits so that an oversized chunk shows up as a large total instead of
// wrapping to a small one.
uint64_t align16_wide(uint64_t a) { return (a + 15) & ~uint64_t(15); }

template <typename T>
T* at(uint32_t addr) {
  return emu::to_ptr<T>(addr);
}

const ModelPartRecord* record_of(uint32_t chunk, uint32_t p) {
  return at<ModelPartRecord>(chunk + kModelChunkHeaderSize) + p;
}

// The head sits in the 8 bytes before the address a descriptor gives; layout_bytes reads the same
// target count as a raw word at that place.
const MorphTableHead* morph_head(uint32_t table) { return at<MorphTableHead>(table - 8); }

}  // namespace

ModelBase g_ModelClasses[kModelClassCount] = {{model_layout, model_refresh_buffer}};

ModelPart* model_part(const Model* model, uint32_t index) {
  return at<ModelPart>(model->parts) + index;
}
ModelJoint* model_joint(const Model* model, uint32_t index) {
  return at<ModelJoint>(model->joints) + index;
}
// Null until the layout step has placed the matrices, because model_init clears the world address
// first.
Mat4* model_world_matrix(Model* model, uint32_t joint) {
  if (model == nullptr || model->world == 0 || joint >= model->joint_count) return nullptr;
  return at<Mat4>(model->world) + joint;
}
const Mat4* model_world_matrix(const Model* model, uint32_t joint) {
  return model_world_matrix(const_cast<Model*>(model), joint);
}
const ModelPartRecord* model_part_record(const ModelPart* part) {
  return at<ModelPartRecord>(part->record);
}
// Two addresses are stored per strip, one for each frame buffer: strip 3 in buffer 1 is word 7.
StripDescriptor* model_strip(const ModelPart* part, uint32_t strip, uint32_t buffer) {
  return at<StripDescriptor>(at<uint32_t>(part->strip_pairs)[2 * strip + buffer]);
}

namespace model_chunk {

// Bytes for a part's private data, 0 when it has no morphs, scroll flag or colour sets and can use
// the chunk's own arrays. Each array is rounded up by itself: a strip of 10 vertices takes 4 * 128
// = 512 bytes for morphs, and 2 * 48 = 96 for scrolling.
uint64_t part_copy_bytes(const View& v, uint32_t p) {
  const uint64_t r = View::record(p);
  const uint32_t s = v.u8(r + offsetof(ModelPartRecord, strip_count));
  const uint32_t table = v.offset(r + offsetof(ModelPartRecord, strips));
  // Strip 0 alone decides whether the whole part morphs, as it does in model_layout.
  const bool morphs = s != 0 && v.u32(View::strip(table, 0) + offsetof(StripDescriptor, morphs));
  const bool scroll = (v.u32(r + offsetof(ModelPartRecord, flags)) & 0x80) != 0;
  const bool colours = v.u8(r + offsetof(ModelPartRecord, colour_sets)) != 0;
  if (!morphs && !scroll && !colours) return 0;
  uint64_t bytes = align16_wide(uint64_t(s) * 2 * sizeof(StripDescriptor));
  for (uint32_t i = 0; i < s; ++i) {
    const uint64_t n = v.u16(View::strip(table, i) + offsetof(StripDescriptor, vertex_count));
    if (morphs) bytes += 4 * align16_wide(n * 12);
    if (scroll) bytes += 2 * align16_wide(n * 4);
    if (colours) bytes += 2 * align16_wide(n * 4);
  }
  return bytes;
}

uint64_t layout_bytes(const View& v) {
  const uint32_t parts = v.part_count();
  const uint32_t skeleton = v.optional(offsetof(ModelChunk, skeleton));
  // A chunk without a skeleton still gets one joint, matching the default that model_layout sets
  // up.
  const uint64_t j =
      skeleton == 0 ? 1 : v.u16(uint64_t(skeleton) + offsetof(ModelSkeletonBlock, joint_count));
  uint64_t size =
      j * (kWorldBytes + sizeof(ModelJoint)) + uint64_t(parts) * sizeof(ModelPart) + kPartsSlack;
  uint64_t morph_weights = 0, pairs = 0, materials = 0, copies = 0, chain = 0;
  for (uint32_t p = 0; p < parts; ++p) {
    const uint64_t r = View::record(p);
    const uint64_t s = v.u8(r + offsetof(ModelPartRecord, strip_count));
    if (s != 0) {
      const uint32_t table = v.offset(r + offsetof(ModelPartRecord, strips));
      const uint32_t morphs = v.optional(View::strip(table, 0) + offsetof(StripDescriptor, morphs));
      if (morphs != 0) morph_weights += uint64_t(v.u32(uint64_t(morphs) - 8)) * 4;
    }
    pairs += s * kStripPairBytes;
    materials += align16_wide(s * 4) + s * kStripTexturePacketBytes;
    copies += part_copy_bytes(v, p);
    chain += kPartChainBytes + s * kStripBlockBytes;
  }
  size += align16_wide(morph_weights) + align16_wide(pairs) + materials + copies;
  // Both frame buffers get a full chain of their own. With one joint and one part of two strips, a
  // chain is 224 + 64 + 480 + 16 = 784 bytes, so 1568 for the pair.
  size += 2 * (kHeaderBytes + j * kWorldBytes + chain + kEndTagBytes);
  return size;
}

}  // namespace model_chunk

// Returns 0 for a chunk without parts or of another format, so a caller has to check for 0 before
// allocating.
uint32_t model_buffer_size(uint32_t chunk) {
  model_chunk_relocate(chunk);
  const model_chunk::View v = model_chunk::view_of(chunk);
  if (v.part_count() == 0 || v.format() != kModelFormatSkinned) return 0;
  // A figure past 32 bits cannot be placed anywhere: such a chunk is not sized at all.
  const uint64_t bytes = model_chunk::layout_bytes(v);
  return bytes <= UINT32_MAX ? uint32_t(bytes) : 0;
}

// Returns the first address after the used memory. The class index must be set beforehand, since
// it is read here but not written.
uint32_t model_init(Model* model, uint32_t chunk, TextureRecord* set, uint32_t buffer,
                    uint32_t texture_param) {
  model->flags = 0;
  Vu0IdentityMatrix(model->root);
  model->spare_words[0] = model->spare_words[1] = 0;
  const ModelChunk* h = at<ModelChunk>(chunk);
  model->part_count = h->part_count;
  model->chunk = chunk;
  model->format = h->part_count != 0 ? record_of(chunk, 0)->id_class : 0;
  model->texture_param = texture_param;
  model->texture_set = emu::to_addr(set);
  model->bound_radius = 0.0f;
  model->world = 0;
  // Must come before the layout step, which follows the chunk's skeleton and strip fields as
  // addresses.
  model_chunk_relocate(chunk);
  const ModelBase& ops =
      g_ModelClasses[model->class_index < kModelClassCount ? model->class_index : 0];
  const uint32_t end = ops.layout ? ops.layout(model, buffer) : buffer;
  // Read only after the layout step, which writes a count of 1 into a chunk that has no skeleton.
  const uint32_t joints = at<ModelChunk>(chunk)->joint_count;
  if (model->buffer[0].skinning != 0) {
    Mat4* skin = at<Mat4>(model->buffer[0].skinning);
    // Bounded by both counts, so a header that disagrees with the skeleton cannot push the writes
    // past the matrices.
    for (uint32_t i = 0; i < joints && i < model->joint_count; ++i) Vu0IdentityMatrix(skin[i]);
    Vu0IdentityMatrix(*at<Mat4>(model->buffer[0].light_colour));
    Vu0IdentityMatrix(*at<Mat4>(model->buffer[0].light_direction));
  }
  return end;
}

// Needs the world and joint addresses in place, and each parent listed before its children,
// because a child reads its parent's finished inverse bind. The translations add up: a root bound
// at (0, 10, 0) with a child at (0, 5, 0) gives the child an inverse of (0, -15, 0).
void model_init_joints(Model* model) {
  const uint8_t* parents = at<uint8_t>(model->parents);
  const uint8_t* types = at<uint8_t>(model->types);
  const float* binds = at<float>(model->binds);
  for (uint32_t j = 0; j < model->joint_count; ++j) {
    ModelJoint* joint = model_joint(model, j);
    const uint8_t p = parents[j], t = types[j];
    const float* b = binds + 4 * j;
    joint->marker = 1;
    joint->flags = 0;
    joint->parent = p;
    joint->angles[0] = joint->angles[1] = joint->angles[2] = 0;
    Vu0IdentityMatrix(joint->local);
    joint->local.row[3] = Vec4{b[0], b[1], b[2], 1.0f};
    Vu0IdentityMatrix(joint->inverse_bind);
    joint->inverse_bind.row[3] = Vec4{-b[0], -b[1], -b[2], 1.0f};
    // Such a joint ignores its parent entry and hangs from an identity matrix, so the model's root
    // does not move it; its children start their inverse sums afresh.
    if (t == kJointTypeFree) {
      Vu0IdentityMatrix(joint->inverse_bind);
      Vu0IdentityMatrix(model->identity);
      joint->parent_matrix = emu::to_addr(&model->identity);
    } else if (p == kNoParent) {
      // The address is stored, not the matrix, so later changes to the root are seen, but the
      // Model must stay where it is in memory.
      joint->parent_matrix = emu::to_addr(&model->root);
    } else {
      Vu0MultiplyMatrix(joint->inverse_bind, joint->inverse_bind,
                        model_joint(model, p)->inverse_bind);
      joint->parent_matrix = model->world + p * kWorldBytes;
    }
  }
}

uint32_t model_layout(Model* model, uint32_t buffer) {
  ModelChunk* h = at<ModelChunk>(model->chunk);
  model->programs = model_program_table();
  if (h->skeleton != 0) {
    const ModelSkeletonBlock* sk = at<ModelSkeletonBlock>(h->skeleton);
    model->joint_count = sk->joint_count;
    model->parents = h->skeleton + sk->parents;
    model->types = h->skeleton + sk->types;
    model->binds = h->skeleton + sk->binds;
  } else {
    // Only the first byte counts with one joint: 0xFF means no parent, and as a type it is not the
    // free one.
    const uint8_t defaults[4] = {0xFF, 0xFF, 0x01, 0x01};
    std::memcpy(model->default_parents, defaults, 4);
    std::memcpy(model->default_types, defaults, 4);
    model->default_bind = Vec4{0, 0, 0, 1.0f};
    model->joint_count = 1;
    model->parents = emu::to_addr(model->default_parents);
    model->types = emu::to_addr(model->default_types);
    model->binds = emu::to_addr(&model->default_bind);
    h->joint_count = 1;
  }
  const uint32_t j = model->joint_count;
  uint32_t b = align16(buffer);
  model->world = b;
  b += j * kWorldBytes;
  model->joints = b;
  b += j * sizeof(ModelJoint);
  model_init_joints(model);

  b = align16(b);
  model->parts = b;
  // Zeroing leaves the weight address at 0 for parts without morphs.
  std::memset(at<uint8_t>(b), 0, model->part_count * sizeof(ModelPart));
  b += model->part_count * sizeof(ModelPart) + kPartsSlack;
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = record_of(model->chunk, p);
    part->record = emu::to_addr(r);
    part->variant = 0;
    // A part without strips may name its table at the chunk's very end.
    const StripDescriptor* d = r->strip_count != 0 ? at<StripDescriptor>(r->strips) : nullptr;
    // Weights of successive parts are packed without padding; alignment is restored once after the
    // loop, just as the size sum rounds only their total.
    if (d != nullptr && d->morphs != 0) {
      const uint32_t t = morph_head(d->morphs)->target_count;
      part->morph_weights = b;
      std::memset(at<uint8_t>(b), 0, t * 4);
      b += t * 4;
    }
  }

  b = align16(b);
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = model_part_record(part);
    // Both buffers start out sharing the chunk's descriptor for each strip.
    part->strip_pairs = b;
    uint32_t* pairs = at<uint32_t>(b);
    for (uint32_t s = 0; s < r->strip_count; ++s)
      pairs[2 * s] = pairs[2 * s + 1] = r->strips + s * sizeof(StripDescriptor);
    b += r->strip_count * kStripPairBytes;
  }
  b = align16(b);
  // Both calls take the running address by pointer and advance it, so their order fixes where the
  // chains begin.
  model_build_part_materials(model, &b);
  model_build_parts(model, &b);

  // The drawing chains of both frame buffers: header packet first, its matrices inside it.
  return model_build_chains(model, b);
}
