// Receiver models: copies of the area's stage models whose parts are drawn a second time with
// the projected texture in force. Each part of each frame buffer gets a chain of its own that
// sends an inert material, keeps the part's own textures from the drawing state and unpacks the
// part's vertex arrays batch by batch; the receiver draw links the visible ones with call tags.
#include <cstring>

#include "class/c_model_words.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/projector.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "sdk/packet_builder.h"
#include "sdk/vu0_math.h"

using namespace model_words;
using stage_words::batch_references;
using stage_words::kBatchQw;
using stage_words::kQw;

namespace {
constexpr uint32_t kPartsSlack = 32;
constexpr uint32_t kPairBytes = 8;
constexpr uint32_t kRecordRestricted = 0x800;
constexpr uint32_t kRegArgument = 0x7f;
constexpr uint64_t kReceiverTest = 0x50000, kReceiverAlpha = 0x44, kReceiverPrim = 0x5c;
// GIF tag of a batch: EOP, PACKED, three registers ST, RGBAQ, XYZF2.
constexpr uint32_t kBatchGifHigh = 0x30000000, kBatchRegs = 0x412;

uint32_t align16(uint32_t a) { return (a + 15) & ~15u; }

const ModelPartRecord* record_of(uint32_t chunk, uint32_t p) {
  return emu::to_ptr<ModelPartRecord>(chunk + kModelChunkHeaderSize) + p;
}

// The part's material: three A+D writes that leave the pass's state alone, then three quadwords
// the VIF reads as no-ops.
void material_packet(ModelPart* part) {
  uint32_t* w = part->material_packet;
  std::memset(w, 0, sizeof part->material_packet);
  gif_ad(w, 3);
  // The test and alpha values go to kRegArgument rather than to their own registers; only the last
  // write, to kRegPrim, names a real target.
  ad(w + 4, kReceiverTest, kRegArgument);
  ad(w + 8, kReceiverAlpha, kRegArgument);
  ad(w + 12, kReceiverPrim, kRegPrim);
}

// Writes one part's chain for one frame buffer at b: the material, then for each strip an empty
// GIF tag and its batches, and a return tag last. Returns the address just past that tag, where
// the next chain starts.
uint32_t part_chain(Model* model, ModelPart* part, uint32_t fb, uint32_t b, uint32_t empty_gif) {
  ModelPartChain& c = part->chain[fb];
  c.chain_start = c.chain_start2 = b;
  c.header_next = c.next_tag = c.program_slot = c.call_tag = 0;
  // Seven quadwords are sent: DIRECT takes the GIF tag and its three writes, and the VIF reads the
  // other three as zero words.
  tag(words(b), kRef, 7, part->material, kFlushe, direct(4));
  b += kQw;
  c.first_strip_block = b;
  for (uint32_t s = 0; s < part->strip_count; ++s) {
    tag(words(b), kRef, 1, empty_gif, kFlushe, direct(1));
    b += kQw;
    const StripDescriptor& d = *model_strip(part, s, fb);
    const uint32_t batches = scr_batch_count(d.vertex_count);
    for (uint32_t k = 0; k < batches; ++k) {
      uint32_t first = 0, count = 0;
      scr_batch(d.vertex_count, k, &first, &count);
      uint32_t* q = words(b);
      tag(q, kCnt, 2, 0, kStmask, 0);
      // The batch's GIF tag is unpack data split over two quadwords: its low half ends this one
      // and its high half starts the next. The 0x8000 bit sits above the 15-bit vertex count.
      quad(q + 4, kStcycl44, 0x6c018000, (count & 0x7fff) | 0x8000, kBatchGifHigh);
      // From here kStcycl41 spreads the elements of each array four quadwords apart. The four
      // unpacks start at 1, 2, 3 and 4, so the arrays interleave by vertex behind the GIF tag at
      // 0.
      quad(q + 8, kBatchRegs, 0, kFlushe, kStcycl41);
      tag(q + 12, kCnt, 0, 0, kNop, kNop);
      // Rounding makes each array a whole number of quadwords: 18 vertices become 32, which is 8
      // quadwords at 4 bytes each and 24 at 12 bytes. The GIF tag keeps the true count, so the
      // padding is not drawn.
      const uint32_t r = (count + 15) & ~15u;
      tag(q + 16, kRef, r / 4, 0, 0x6e00c004, r);
      tag(q + 20, kRef, r * 12 / 16, 0, 0x78008001, r);
      tag(q + 24, kRef, r / 4, 0, 0x6500c003, r);
      tag(q + 28, kRef, r * 12 / 16, 0, 0x78008002, r);
      // Jumps to the end of the batch's block, where the next batch, strip or return tag is
      // written. MSCNT runs the VU program on this batch, and kStcycl44 undoes the spacing for
      // what follows.
      tag(q + 32, kNext, 0, b + kBatchQw * kQw, kMscnt, kStcycl44);
      // The reference tags above were written with address 0; this call gets the strip and the
      // batch's first vertex for them.
      batch_references(b, d, first);
      b += kBatchQw * kQw;
    }
  }
  tag(words(b), kRet, 0, 0, kFlush, 0);
  (void)model;
  return b + kQw;
}

// Reads the stage model's flags at each draw, so hiding a part there hides its projection as well.
// No twin, or an index past its parts, counts as not hidden.
bool twin_hidden(const SceneReceiverModel* r, uint32_t i) {
  const auto* twin = emu::to_ptr<const Model>(r->twin);
  if (twin == nullptr || i >= twin->part_count) return false;
  return (model_part(twin, i)->flags & kPartHidden) != 0;
}

bool outside(const ModelPart* part, const ProjectorPass* pass) {
  const ModelPartRecord* rec = model_part_record(part);
  const Vec4 sphere{rec->centre[0], rec->centre[1], rec->centre[2], rec->radius};
  // This call gets only the sphere, so the view's clip planes must have been set beforehand. With
  // a null pass it is the only test.
  if (Vu0SphereOutsideClipPlanes(sphere)) return true;
  return pass != nullptr && projector_sphere_outside(pass->clip, sphere);
}
}  // namespace

// Fills the buffer in order: the part array, two shared quadwords, each part's strip pairs, then
// the chains for buffer 0 and buffer 1. The joint, program and related fields are zeroed, as a
// receiver has none of its own.
uint32_t receiver_layout(Model* model, uint32_t start) {
  uint32_t b = align16(start);
  model->joint_count = 0;
  model->parents = model->types = model->binds = 0;
  model->world = model->joints = 0;
  model->programs = 0;
  model->parts = b;
  std::memset(emu::to_ptr<uint8_t>(b), 0, model->part_count * sizeof(ModelPart));
  b += model->part_count * sizeof(ModelPart) + kPartsSlack;
  // The quadword every part chain starts from before its own chain is built, and the empty GIF
  // tag each of the part's textures sends instead of its TEX0.
  const uint32_t shared = b;
  quad(words(shared), 0, 0, 0, 0);
  quad(words(shared + kQw), 0x8000, 0x10000000, 0xE, 0);
  b += 2 * kQw;
  for (uint32_t p = 0; p < model->part_count; ++p) {
    ModelPart* part = model_part(model, p);
    const ModelPartRecord* r = record_of(model->chunk, p);
    part->record = emu::to_addr(r);
    part->strip_count = r->strip_count;
    part->drawn = 1;
    part->flags = 0;
    part->chain[0].chain_start = part->chain[1].chain_start = shared;
    part->material = emu::to_addr(part->material_packet);
    material_packet(part);
    part->strip_pairs = b;
    // A pair holds one descriptor address per frame buffer; both start on the chunk's own
    // descriptor.
    uint32_t* pairs = words(b);
    for (uint32_t s = 0; s < r->strip_count; ++s)
      pairs[2 * s] = pairs[2 * s + 1] = r->strips + s * sizeof(StripDescriptor);
    b += r->strip_count * kPairBytes;
  }
  b = align16(b);
  // Runs after the loop above because part_chain looks strips up through the pairs and refers to
  // the material written there.
  for (uint32_t fb = 0; fb < 2; ++fb) {
    for (uint32_t i = 0; i < model->part_count; ++i)
      b = part_chain(model, model_part(model, i), fb, b, shared + kQw);
  }
  return b;
}

void receiver_refresh_buffer(Model* model, uint32_t n) {
  stage_words::batch_references_refresh(model, n);
}

uint32_t receiver_construct(SceneReceiverModel* receiver, const Model* twin, uint32_t chunk,
                            TextureRecord* textures, uint32_t buffer, uint32_t* restricted) {
  // The class entry and class_index are set before model_init, which is handed no layout function.
  g_ModelClasses[kModelClassReceiver] = {receiver_layout, receiver_refresh_buffer};
  std::memset(static_cast<void*>(receiver), 0, sizeof *receiver);
  receiver->base.class_index = kModelClassReceiver;
  receiver->enabled = 1;
  receiver->twin = emu::to_addr(twin);
  const uint32_t end = model_init(&receiver->base, chunk, textures, buffer, 0);
  // The word is only ever raised here, never cleared, so one word can gather the flag from several
  // receivers; the caller must zero it first.
  for (uint32_t i = 0; i < receiver->base.part_count; ++i)
    if (model_part_record(model_part(&receiver->base, i))->flags & kRecordRestricted)
      *restricted = 1;
  model_select_frame_buffer(&receiver->base);
  return end;
}

void receiver_disable(SceneReceiverModel* receiver) { receiver->enabled = 0; }

// Links a part's chain with a call tag, and the chain's return tag brings the DMA back for the
// next part. Hidden parts drop out first, then the callback's answer decides which of the
// remaining tests apply.
void receiver_draw(SceneReceiverModel* receiver, PacketBuilder* b, const ReceiverDrawContext& ctx) {
  if (receiver == nullptr || !receiver->enabled) return;
  Model* model = &receiver->base;
  model_select_frame_buffer(model);
  const uint32_t fb = g_System.buffer_index & 1;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    if ((part->flags & kPartHidden) || twin_hidden(receiver, i)) continue;
    const bool restricted_part = (model_part_record(part)->flags & kRecordRestricted) != 0;
    const int32_t answer = ctx.callback != nullptr ? ctx.callback(ctx.key, ctx.model, i) : -1;
    if (answer == 0) continue;
    // Any other answer, such as 2, draws the part without the restriction or bounds tests.
    if (answer != 1 && answer != -1) {
      PktOpenDmaCall(b, part->chain[fb].chain_start, 0);
      PktCloseDmaTag(b);
      continue;
    }
    // In a restricted scene only flagged parts receive the projection by default. An answer of 1
    // bypasses this, but not the bounds test.
    if (answer == -1 && !restricted_part && ctx.restricted) continue;
    if (outside(part, ctx.pass)) continue;
    PktOpenDmaCall(b, part->chain[fb].chain_start, 0);
    PktCloseDmaTag(b);
  }
}
