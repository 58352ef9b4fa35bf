// Walks over a model's parts and strips, in part order and strip order.
#include "class/c_model_ops_words.h"
#include "diag/dbg_output.h"

using namespace model_ops;

namespace {

// Twelve quadwords, so strip 2 starts 384 bytes after the first block and the tag indices below
// stay inside one block.
constexpr uint32_t kStripBlockBytes = 192;
// Quadwords of a strip block whose reference tags name the strip's arrays (address in word 1).
constexpr uint32_t kRefJointsOrColours = 5, kRefPositions = 7, kRefTexcoords = 8, kRefNormals = 9,
                   kRefWeights = 10;

// Points strip s's block of frame buffer b at the descriptor's five arrays. Nothing while the
// chains are not laid out.
void repoint_strip_block(const Model* model, const ModelPart* part, uint32_t s, uint32_t b,
                         const StripDescriptor& d) {
  const uint32_t first = part->chain[b].first_strip_block;
  if (first == 0) return;
  uint32_t* q = at<uint32_t>(first + s * kStripBlockBytes);
  // Only the skinned format has a separate weight array. In other formats both tags name the
  // joints_or_colours array, so the weight tag still holds an address from this descriptor.
  const uint32_t weights =
      model->format == kModelFormatSkinned ? d.weights_or_sets : d.joints_or_colours;
  q[4 * kRefJointsOrColours + 1] = d.joints_or_colours;
  // Quadword 7 starts at word 28, so the positions address goes into word 29.
  q[4 * kRefPositions + 1] = d.positions;
  q[4 * kRefTexcoords + 1] = d.texcoords;
  q[4 * kRefNormals + 1] = d.normals;
  q[4 * kRefWeights + 1] = weights;
}

}  // namespace

void model_for_each_part(Model* model, ModelPartFn fn) {
  for (uint32_t p = 0; p < model->part_count; ++p) fn(model, model_part(model, p), p);
}

void model_for_each_part_packet(Model* model, ModelPartPacketFn fn) {
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    for (uint32_t s = 0; s < part->strip_count; ++s) fn(model, part, strip_packet(part, s));
  }
}

// The descriptor passed is the one of frame buffer 0, whichever buffer is current.
void model_for_each_part_packet2(Model* model, ModelPartPacket2Fn fn) {
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    for (uint32_t s = 0; s < part->strip_count; ++s)
      fn(model, part, model_strip(part, s, 0), strip_packet(part, s));
  }
}

void model_for_each_part_packet2_cur(Model* model, ModelPartPacket2Fn fn) {
  model_for_each_part_packet2(model, fn);
}

// Texture packets are not kept per frame buffer, so fn gets the same packet and descriptor twice.
// It must bear repetition: an added offset would count twice, a toggle would undo itself.
void model_for_each_part_packet2_both(Model* model, ModelPartPacket2Fn fn) {
  model_for_each_part_packet2(model, fn);
  model_for_each_part_packet2(model, fn);
}

void model_for_each_packet(Model* model, ModelPacketFn fn, uint32_t b, void* user) {
  // Parts have chains and descriptors for buffers 0 and 1 only, so another index is refused before
  // it can select one.
  if (b > 1) {
    DbgReportOnce(kModule, kLineBadBuffer);
    return;
  }
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      StripDescriptor* d = model_strip(part, s, b);
      fn(model, p, s, d, user);
      // Comes after fn, which may have changed the descriptor's array addresses; without it the
      // DMA tags would go on naming the old arrays.
      repoint_strip_block(model, part, s, b, *d);
    }
  }
}

void model_for_each_packet_cur(Model* model, ModelPacketFn fn, void* user) {
  model_for_each_packet(model, fn, current_buffer(), user);
}

void model_for_each_packet_both(Model* model, ModelPacketFn fn, void* user) {
  // Buffer 0 is walked completely before buffer 1, with the same user pointer, so anything fn
  // gathers there carries over into the second walk.
  model_for_each_packet(model, fn, 0, user);
  model_for_each_packet(model, fn, 1, user);
}
