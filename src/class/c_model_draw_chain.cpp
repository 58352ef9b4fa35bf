// The model's two prebuilt drawing chains, one per frame buffer: a header packet that uploads the
// lights and skinning matrices, then per part a chain that sends its material, names its micro
// program and calls its strip blocks, which stream the vertex arrays by reference.
#include "class/c_model.h"
#include "class/c_model_words.h"
#include "class/c_system.h"
#include "emu/vif/vif1.h"

using namespace model_words;

namespace {

constexpr uint32_t kQw = 16;
constexpr uint32_t kHeaderQw = 14;    // before the skinning matrices
constexpr uint32_t kPartChainQw = 5;  // before the strip blocks; the ret follows them
constexpr uint32_t kStripQw = 12;
constexpr uint32_t kFogDefault = 0x808080;

// Strip block quadwords whose address word names a descriptor array.
constexpr uint32_t kStripTextureQw = 0, kJointsQw = 5, kPositionsQw = 7, kTexcoordsQw = 8;
constexpr uint32_t kNormalsQw = 9, kWeightsQw = 10, kNextQw = 11;

uint32_t padded(uint32_t n) { return (n + 15) & ~15u; }

// Rewrites only address words, so model_refresh_buffer can swap arrays in a finished block.
// Outside the skinned format the weights slot streams joints_or_colours, because with colour sets
// weights_or_sets points to a table of arrays, not to vertex data.
void strip_references(uint32_t block, const StripDescriptor& d, uint8_t format) {
  uint32_t* q = words(block);
  set_addr(q + 4 * kJointsQw, d.joints_or_colours);
  set_addr(q + 4 * kPositionsQw, d.positions);
  set_addr(q + 4 * kTexcoordsQw, d.texcoords);
  set_addr(q + 4 * kNormalsQw, d.normals);
  set_addr(q + 4 * kWeightsQw,
           format == kModelFormatSkinned ? d.weights_or_sets : d.joints_or_colours);
}

void strip_block(uint32_t block, uint32_t texture_packet, const StripDescriptor& d, uint8_t format,
                 uint32_t next) {
  uint32_t* q = words(block);
  // Transfers cover v, the count rounded up to 16, so each ref is a whole number of quadwords,
  // while the GIF tag keeps n. For n = 20, v is 32: joints take 4 quadwords, positions 24 and
  // texcoords 8.
  const uint32_t n = d.vertex_count, v = padded(n);
  tag(q + 4 * kStripTextureQw, kRef, 4, texture_packet, kFlushe, direct(4));
  tag(q + 4, kCnt, 2, 0, kNop, kNop);
  quad(q + 8, kStmask, 0xc0c0c0c0, kStcycl44, 0x6c018000);
  quad(q + 12, (n & 0x7fff) | 0x8000, 0x30000000, 0x412, 0);  // ST, RGBAQ, XYZF2 packed
  tag(q + 16, kCnt, 0, 0, kNop, kStcycl42);
  tag(q + 4 * kJointsQw, kRef, v / 8, 0, 0x6200c001, 2 * v);
  tag(q + 24, kCnt, 0, 0, kNop, kStcycl41);
  tag(q + 4 * kPositionsQw, kRef, 3 * v / 4, 0, 0x78008001, v);
  tag(q + 4 * kTexcoordsQw, kRef, v / 4, 0, 0x6500c003, v);
  tag(q + 4 * kNormalsQw, kRef, 3 * v / 4, 0, 0x78008002, v);
  tag(q + 4 * kWeightsQw, kRef, v / 8, 0, 0x6f008004, v);
  tag(q + 4 * kNextQw, kNext, 0, next, kMscnt, kStcycl44);
  // Comes last, since the tags above leave the array addresses at 0.
  strip_references(block, d, format);
}

uint32_t header_packet(Model* model, ModelBufferPointers& fb, uint32_t b) {
  const uint32_t j = model->joint_count;
  uint32_t* q = words(b);
  gif_ad(q, 2);
  ad(q + 4, kFogDefault, kRegFogcol);
  ad(q + 8, 0, kRegClamp1);
  // Sends the GIF packet that lies just before this tag, which is why the chain starts here and
  // not at b.
  tag(q + 12, kRef, 3, b, kNop, direct(3));
  // 4 * j + 9 covers light colour, light direction, the unpack code quadword and 4 quadwords a
  // joint: 89 for 20 joints. The address stays 0 until model_build_chains links what follows.
  tag(q + 16, kNext, 4 * j + 9, 0, kStcycl44, kUnpackLights);
  // joint_count must stay below 64: j << 18 puts 4 * j in the count byte, and 64 would spill into
  // the command byte.
  quad(q + 52, kNop, kNop, kNop, 0x6c000000 | j << 18);
  fb.header_gif = b;
  fb.header_ref = b + 3 * kQw;
  fb.chain_start = fb.header_ref;
  fb.light_colour = b + 5 * kQw;
  fb.light_direction = b + 9 * kQw;
  fb.skinning = b + kHeaderQw * kQw;
  return b + (kHeaderQw + 4 * j) * kQw;
}

// The call runs the strip blocks, and the ret comes back to the next tag behind the call. With 2
// strips the blocks lie at b + 80 and b + 272, the ret at b + 464, and b + 480 is returned. With
// none the call lands straight on the ret.
uint32_t part_chain(Model* model, ModelPart* part, uint32_t fb, uint32_t b) {
  const uint32_t* textures = words(part->strip_textures);
  ModelPartChain& c = part->chain[fb];
  const uint32_t first = b + kPartChainQw * kQw;
  const uint32_t ret = first + part->strip_count * kStripQw * kQw;
  uint32_t* q = words(b);
  tag(q, kRef, 7, part->material, kFlushe, direct(4));
  quad(q + 4, 0, 0, 0, 0);
  copy_symbol(q + 4, program_symbol(model->programs, part->variant));
  tag(q + 8, kCall, 0, first, kNop, kNop);
  tag(q + 12, kNext, 0, b + 4 * kQw, kNop, kNop);
  tag(q + 16, kEnd, 0, 0, kNop, kNop);
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    const uint32_t block = first + s * kStripQw * kQw;
    const uint32_t next = s + 1 < part->strip_count ? block + kStripQw * kQw : ret;
    strip_block(block, textures[s], *model_strip(part, s, fb), model->format, next);
  }
  tag(words(ret), kRet, 0, 0, kFlush, 0);
  c.chain_start = c.chain_start2 = b;
  c.program_slot = b + kQw;
  c.call_tag = b + 2 * kQw;
  c.next_tag = b + 3 * kQw;
  c.first_strip_block = first;
  return ret + kQw;
}

}  // namespace

uint32_t model_program_table() {
  const uint32_t table = g_SysBlocks.model_programs;
  if (table == 0) return 0;
  uint32_t* t = words(table);
  for (uint32_t v = 0; v < kModelVariantCount; ++v)
    t[v] = EmuMicroProgramSymbol(kModelVariantProgram[v]);
  return table;
}

// Returns the first byte past both chains. 20 joints and one part of 2 strips take 94 + 30 + 1 =
// 125 quadwords a frame buffer, so 4000 bytes in all, plus up to 15 for the alignment.
uint32_t model_build_chains(Model* model, uint32_t buffer) {
  uint32_t b = (buffer + 15) & ~15u;
  for (uint32_t fb = 0; fb < 2; ++fb) {
    ModelBufferPointers& p = model->buffer[fb];
    b = header_packet(model, p, b);
    const uint32_t header_next = p.header_ref + kQw;
    // The header leads to the first part chain; each part chain's next tag starts at its own
    // end tag, and the frame's packets link them.
    for (uint32_t i = 0; i < model->part_count; ++i) {
      ModelPart* part = model_part(model, i);
      part->chain[fb].header_next = i == 0 ? header_next : 0;
      // Has to be set before part_chain moves b past this part.
      if (i == 0) set_addr(words(header_next), b);
      b = part_chain(model, part, fb, b);
    }
    p.end_tag = b;
    if (model->part_count == 0) set_addr(words(header_next), b);
    tag(words(b), kEnd, 0, 0, kFlush, 0);
    b += kQw;
  }
  return b;
}

// Needs the chains built, as it finds the blocks through first_strip_block. Transfer sizes are
// left alone, so a replaced array must suit the same vertex count.
void model_refresh_buffer(Model* model, uint32_t n) {
  if (n > 1) return;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    for (uint32_t s = 0; s < part->strip_count; ++s)
      strip_references(part->chain[n].first_strip_block + s * kStripQw * kQw,
                       *model_strip(part, s, n), model->format);
  }
}
