// The stage model's work buffer: parts, descriptor pairs, materials and GS blocks, the group
// tables, the base's part set-up, then both frame buffers' header and part chains. Everything
// the drawing sends is built here once; a frame only patches tags and a few register values.
#include <cstring>

#include "class/c_model_chunk_view.h"
#include "class/c_model_words.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "sdk/vu0_math.h"

using namespace model_words;
using namespace stage_words;

namespace {

// A gap left behind the part array; scr_model_buffer_size counts it too.
constexpr uint32_t kPartsSlack = 32;
// Two 4-byte descriptor addresses for each strip, one per frame buffer.
constexpr uint32_t kPairBytes = 8;
constexpr uint32_t kRegMiptbp1 = 0x34, kRegTex1 = 0x14;
constexpr uint32_t kTestDefault = 0x517fd, kAlphaDefault = 0x44, kPrimDefault = 0x3C;
constexpr uint32_t kTex1Base = 0x360, kTex1MipHigh = 0xffffff88;
constexpr uint64_t kTex0Tcc = 1ull << 34;
constexpr float kDefaultColour = 152.0f;
constexpr uint32_t kFogValue = 0xFF0;
constexpr uint32_t kFogColourDefault = 0x404040;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }

// Finds a record straight from the chunk, for use before part->record is set.
const ModelPartRecord* record_of(uint32_t chunk, uint32_t p) {
  return emu::to_ptr<ModelPartRecord>(chunk + kModelChunkHeaderSize) + p;
}

// The sort value the micro program reads: the record's key, else a spread over 129-187 taken
// from the part's console address, so it is the same on every run.
uint32_t sort_value(const ModelPart* part, const ModelPartRecord* r) {
  if (r->part_id != 0) return (r->part_id + 247u) | 0x80u;
  const uint32_t a = emu::to_addr(part);
  // For a part at 0x123450 the fold gives 0x12266, which is 2 modulo 59, so the value is 3 | 0x80
  // = 131.
  return ((((a >> 8) ^ a) >> 4) % 59 + 1) | 0x80u;
}

// Fills seven quadwords, the length part_chain's reference tag sends: a GIF tag with three
// registers for the GS, then three quadwords of VIF codes and their data.
void material_packet(ModelPart* part, const ModelPartRecord* r) {
  uint32_t* w = part->material_packet;
  std::memset(w, 0, sizeof part->material_packet);
  gif_ad(w, 3);
  ad(w + 4, kTestDefault, kRegTest1);
  ad(w + 8, kAlphaDefault, kRegAlpha1);
  ad(w + 12, kPrimDefault, kRegPrim);
  // The mask protects every field but bits 4-5, so only the third word of quadword 0x3EE is
  // written. The next quadword supplies that word and clears the mask again before the full write
  // to 0x3EF.
  quad(w + 16, kStcycl44, kStmask, 0xffffffcf, 0x700103ee);   // UNPACK S-32 masked to 0x3EE
  quad(w + 20, sort_value(part, r), kStmask, 0, 0x6c0103ef);  // UNPACK V4-32 to 0x3EF
  quad(w + 24, float_bits(kDefaultColour), float_bits(kDefaultColour), float_bits(kDefaultColour),
       kFogValue);
}

// A texture number the set does not hold names no texture: no TEX0, reported once.
const TextureRecord* texture_of(const Model* model, uint32_t n) {
  // Returns the whole set, not record n, so callers still pass the texture number along. When the
  // set has no owner record there is no count to check against and the number is accepted.
  const auto* set = emu::to_ptr<const TextureRecord>(model->texture_set);
  if (set == nullptr) return nullptr;
  const VramSetRecord* owner = set->set.get();
  if (owner != nullptr && n >= owner->texture_count) {
    DbgReportOnce(kScrModule, kLineBadTexture);
    return nullptr;
  }
  return set;
}

// Four quadwords, as vertex_chain sends them: a GIF tag, TEX0, TEX1 and MIPTBP1. Without a texture
// set the block is still complete, with zero TEX0 and MIPTBP1, so the chain keeps its shape.
void gs_block(const Model* model, uint32_t* q, const StripDescriptor& d) {
  const TextureRecord* set = texture_of(model, d.texture);
  gif_ad(q, 3);
  ad(q + 4, set ? vram_tex_regs(set, d.texture, d.palette) & ~kTex0Tcc : 0, kRegTex0);
  const uint32_t levels = set ? vram_tex_level_count(set, d.texture) : 0;
  // The level count goes into the MXL field: 3 levels make the low word 0x360 | 0xc = 0x36c, while
  // the high word carries a K of -120 in its low 12 bits.
  if (levels > 0)
    ad(q + 8, (uint64_t(kTex1MipHigh) << 32) | (kTex1Base | levels << 2), kRegTex1);
  else
    ad(q + 8, kTex1Base, kRegTex1);
  ad(q + 12, set ? vram_tex_level_bits(set, d.texture) : 0, kRegMiptbp1);
}

// Claims bytes from the running address: the start is rounded up to 16 but the end is not, so
// whoever writes next without take must align first.
uint32_t take(uint32_t* b, uint32_t bytes) {
  const uint32_t at = align16(*b);
  *b = at + bytes;
  return at;
}

void parts_setup(StageModel* sm, uint32_t* b) {
  Model* model = &sm->base;
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = model_part_record(part);
    const uint32_t n = r->strip_count;
    part->drawn = 1;
    part->strip_count = uint8_t(n);
    uint32_t flags = 0;
    // The record's bits are renumbered, not copied: record flags 0xa become part flags 0x6. Bit
    // 0x8 of the record is the one that ends up as kStagePartProgramBit.
    if (r->flags & 0x8) flags |= 0x4;
    if (r->flags & 0x4) flags |= 0x8;
    if (r->flags & 0x2) flags |= 0x2;
    part->flags = flags;
    part->keyed_list = 0;
    // This address points into the part itself, and the chains keep it, so a part must not move
    // once it is laid out.
    part->material = emu::to_addr(part->material_packet);
    material_packet(part, r);
    part->strip_textures = take(b, n * 4);
    uint32_t blocks = take(b, n * kGsBlockBytes);
    uint32_t* table = words(part->strip_textures);
    for (uint32_t s = 0; s < n; ++s, blocks += kGsBlockBytes) {
      table[s] = blocks;
      // Reads the descriptor through the strip pairs, which scr_model_layout must therefore have
      // filled already.
      gs_block(model, words(blocks), *model_strip(part, s, 0));
    }
  }
  *b = align16(*b);
}

// Sizes the tables by the highest group bit in use, not by the number of groups: a single mask of
// 0x05 gives three matrices although group 1 is unused.
void groups_setup(StageModel* sm, uint32_t* b) {
  uint32_t g = 0;
  for (uint32_t p = 0; p < sm->base.part_count; ++p) {
    const uint32_t mask = model_part_record(model_part(&sm->base, p))->groups;
    uint32_t len = 0;
    while (len < 32 && (mask >> len) != 0) ++len;
    if (len > g) g = len;
  }
  sm->group_count = g;
  // The matrices start as identity yet no group is active; scr_slot_draw passes over a group until
  // its bit is set.
  sm->active_groups = 0;
  sm->bound_list = 0;
  sm->bound_count = 0;
  sm->group_matrices = take(b, g * sizeof(Mat4));
  sm->group_screen = take(b, g * sizeof(Mat4));
  sm->group_clip = take(b, g * sizeof(Mat4));
  Mat4* m = emu::to_ptr<Mat4>(sm->group_matrices);
  for (uint32_t i = 0; i < g; ++i) Vu0IdentityMatrix(m[i]);
  // One clear covers both per-frame tables: a Mat4 table's size is a multiple of 16, so group_clip
  // starts exactly where group_screen ends.
  std::memset(emu::to_ptr<uint8_t>(sm->group_screen), 0, 2 * g * sizeof(Mat4));
}

// One buffer's header: the FOGCOL/CLAMP packet, then the chain that sends it and carries the
// two light matrices.
uint32_t header(Model* model, uint32_t fb, uint32_t b) {
  ModelBufferPointers& p = model->buffer[fb];
  uint32_t* q = words(b);
  gif_ad(q, 2);
  ad(q + 4, kFogColourDefault, kRegFogcol);
  ad(q + 8, 0, kRegClamp1);
  tag(q + 12, kRef, 3, b, kNop, direct(3));
  // The eight quadwords behind this tag travel with it as the two light matrices, at quadwords 5
  // and 9 of the header. They stay zero until lights are written.
  tag(q + 16, kNext, 8, b + kHeaderEndQw * kQw, kStcycl44, kUnpackLights);
  std::memset(q + 20, 0, 8 * kQw);
  tag(q + 4 * kHeaderEndQw, kEnd, 0, 0, kNop, kNop);
  p.header_gif = b;
  // The chain is entered here, past the three quadwords of packet data, which would be misread as
  // tags if a transfer started at b.
  p.header_ref = b + 3 * kQw;
  p.chain_start = p.header_ref;
  p.light_colour = b + 5 * kQw;
  p.light_direction = b + 9 * kQw;
  p.end_tag = b + kHeaderEndQw * kQw;
  p.skinning = 0;
  return b + kHeaderQw * kQw;
}

// Writes the subroutine that the part chain's call tag enters: for each strip its GS block, then
// its batches, and one return tag at the end. A part without strips gets the return tag alone.
uint32_t vertex_chain(Model* model, ModelPart* part, uint32_t fb, uint32_t b) {
  const uint32_t* blocks = words(part->strip_textures);
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    const StripDescriptor& d = *model_strip(part, s, fb);
    const uint32_t n = d.vertex_count;
    // The packet is built all the same: the batches count it right.
    if ((n & 0x7fff) == 0) DbgReportErrorAndBreak(kScrModule, kLineVertexCount);
    tag(words(b), kRef, 4, blocks[s], kFlushe, direct(4));
    b += kQw;
    const uint32_t batches = scr_batch_count(n);
    for (uint32_t k = 0; k < batches; ++k) {
      uint32_t first = 0, count = 0;
      scr_batch(n, k, &first, &count);
      uint32_t* q = words(b);
      tag(q, kCnt, 2, 0, kStmask, 0);
      // The GIF tag holds the batch's true vertex count in its low 15 bits, with bit 15 marking
      // the end of the packet: 5000 vertices give 0x9388.
      quad(q + 4, kStcycl44, 0x6c018000, (count & 0x7fff) | 0x8000, 0x30000000);
      quad(q + 8, 0x512, 0, kNop, kNop);  // ST, RGBAQ, XYZ2
      tag(q + 12, kCnt, 0, 0, kNop, kStcycl41);
      // Arrays are sent in whole groups of 16 vertices, so each length is a whole number of
      // quadwords: 100 vertices round to 112, which takes 28 quadwords at 4 bytes a vertex and 84
      // at 12.
      const uint32_t r = (count + 15) & ~15u;
      tag(q + 16, kRef, r / 4, 0, 0x6e00c004, r);
      tag(q + 20, kRef, r * 12 / 16, 0, 0x78008001, r);
      tag(q + 24, kRef, r / 4, 0, 0x6500c003, r);
      tag(q + 28, kRef, r * 12 / 16, 0, 0x78008002, r);
      tag(q + 32, kNext, 0, b + kBatchQw * kQw, kMscnt, kStcycl44);
      batch_references(b, d, first);
      b += kBatchQw * kQw;
    }
    (void)model;
  }
  tag(words(b), kRet, 0, 0, kFlush, 0);
  return b + kQw;
}

// The order of these five tags is fixed: scr_slot_draw takes the end tag at chain_start + 4
// quadwords, and a sorted chain jumps in at call_tag and runs on through next_tag.
uint32_t part_chain(Model* model, ModelPart* part, uint32_t fb, uint32_t b) {
  ModelPartChain& c = part->chain[fb];
  const uint32_t vertices = b + kPartChainQw * kQw;
  uint32_t* q = words(b);
  tag(q, kRef, 7, part->material, kFlushe, direct(4));
  quad(q + 4, 0, 0, 0, 0);
  // Mode 0 is only the starting state; scr_slot_draw copies the block of the part's current mode
  // over this slot.
  copy_symbol(q + 4, scr_program_block(model, 0));
  tag(q + 8, kCall, 0, vertices, kNop, kNop);
  tag(q + 12, kNext, 0, b + 4 * kQw, kNop, kNop);
  tag(q + 16, kEnd, 0, 0, kNop, kNop);
  c.header_next = 0;
  c.chain_start = c.chain_start2 = b;
  c.program_slot = b + kQw;
  c.call_tag = b + 2 * kQw;
  c.next_tag = b + 3 * kQw;
  c.first_strip_block = vertices;
  return vertex_chain(model, part, fb, vertices);
}

}  // namespace

// Each stage relies on the one before: records and strip pairs, then GS blocks and group tables,
// then the base's part set-up, and last the chains, which read the finished descriptors. Space
// taken here must also be counted in scr_model_buffer_size.
uint32_t scr_model_layout(Model* model, uint32_t start) {
  auto* sm = reinterpret_cast<StageModel*>(model);
  uint32_t b = align16(start);
  // Stage models have no skeleton: no joints, no world matrices, no skinning.
  model->joint_count = 0;
  model->parents = model->types = model->binds = 0;
  model->world = model->joints = 0;
  model->parts = b;
  std::memset(emu::to_ptr<uint8_t>(b), 0, model->part_count * sizeof(ModelPart));
  b += model->part_count * sizeof(ModelPart) + kPartsSlack;
  model->programs = scr_program_table();
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = record_of(model->chunk, p);
    part->record = emu::to_addr(r);
    part->strip_pairs = b;
    uint32_t* pairs = words(b);
    // Both frame buffers start out on the same descriptor inside the chunk.
    for (uint32_t s = 0; s < r->strip_count; ++s)
      pairs[2 * s] = pairs[2 * s + 1] = r->strips + s * sizeof(StripDescriptor);
    b += r->strip_count * kPairBytes;
  }
  b = align16(b);
  parts_setup(sm, &b);
  groups_setup(sm, &b);
  model_build_parts(model, &b);
  b = align16(b);
  for (uint32_t fb = 0; fb < 2; ++fb) {
    b = header(model, fb, b);
    for (uint32_t i = 0; i < model->part_count; ++i)
      b = part_chain(model, model_part(model, i), fb, b);
  }
  return b;
}

// Repeats the layout's arithmetic without writing. A block added to scr_model_layout but not here
// would let scr_model_build accept a chunk whose work buffer does not fit.
uint64_t scr_model_buffer_size(uint32_t chunk) {
  using model_chunk::View;
  const View v = model_chunk::view_of(chunk);
  const auto align = [](uint64_t a) { return (a + 15) & ~uint64_t(15); };
  const uint32_t parts = v.part_count();
  uint64_t pairs = 0, setup = 0, copies = 0, chains = 0;
  uint32_t groups = 0;
  for (uint32_t p = 0; p < parts; ++p) {
    const uint64_t r = View::record(p);
    const uint64_t s = v.u8(r + offsetof(ModelPartRecord, strip_count));
    const uint32_t table = v.offset(r + offsetof(ModelPartRecord, strips));
    pairs += s * kPairBytes;
    // Address tables are padded per part, as take does: 5 strips need 20 bytes, counted as 32. The
    // pairs are padded once, after the last part.
    setup += align(s * 4) + s * kGsBlockBytes;
    const uint32_t mask = v.u8(r + offsetof(ModelPartRecord, groups));
    uint32_t len = 0;
    while ((mask >> len) != 0) ++len;
    if (len > groups) groups = len;
    copies += model_chunk::part_copy_bytes(v, p);
    uint64_t chain = (kPartChainQw + 1) * kQw;  // the part chain, then the vertex chain's ret
    for (uint32_t i = 0; i < s; ++i) {
      const uint32_t n = v.u16(View::strip(table, i) + offsetof(StripDescriptor, vertex_count));
      chain += kQw + uint64_t(scr_batch_count(n)) * kBatchQw * kQw;
    }
    chains += chain;
  }
  // The group tables exist once, three matrices per group, while the header and chains are counted
  // twice, once per frame buffer.
  return uint64_t(parts) * sizeof(ModelPart) + kPartsSlack + align(pairs) + setup +
         3ull * groups * sizeof(Mat4) + copies + 2 * (kHeaderQw * kQw + chains);
}

void v_tag_chunk_trans_update(Model* model, uint32_t b) {
  DbgPrintf("v_tag_chunk_trans_update\n");
  batch_references_refresh(model, b);
}

// An empty strip still gets one batch. In longer strips a batch adds one step of new vertices
// beyond the overlap: two steps + 2 vertices fit in two batches, one vertex more needs a third.
uint32_t scr_batch_count(uint32_t n) {
  if (n <= kStageBatchMax) return 1;
  const uint32_t step = kStageBatchStep;
  return (n - kStageBatchOverlap + step - 1) / step;
}

void scr_batch(uint32_t n, uint32_t k, uint32_t* first, uint32_t* count) {
  if (n <= kStageBatchMax) {
    *first = 0;
    *count = n;
    return;
  }
  *first = k * kStageBatchStep;
  // A start at or past the end leaves 0 vertices. With two steps + 3 vertices, batch 2 gets the
  // last three: two repeated and one new.
  const uint32_t left = n > *first ? n - *first : 0;
  *count =
      left < kStageBatchStep + kStageBatchOverlap ? left : kStageBatchStep + kStageBatchOverlap;
}
