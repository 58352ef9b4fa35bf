// Stage-model packets drawn into a caller's chain: slot 0's opaque parts for the mirror pass,
// and single parts for area scripts and effects.
#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_frame.h"
#include "game/stage/stage_model_words.h"

using namespace model_words;
using namespace stage_words;
using namespace stage_frame;

namespace {

constexpr uint32_t kPartPacketBytes = 64;
constexpr uint32_t kHeaderPacketBytes = 176;
constexpr uint32_t kPassModeStep = 8;
constexpr uint32_t kMaterialGifQw = 4;  // the GIF half of the material packet
constexpr int kLineBadPart = 9008;

DmaTag* tag_at(uint32_t a) { return emu::to_ptr<DmaTag>(a); }

// A 64-byte packet: the material (qw quadwords of it), program block `mode`'s tag, the part
// chain's call of buffer fb's vertices, an end tag; inserted after at. False when the arena
// is full.
bool part_packet(const Model* m, const ModelPart* part, uint32_t qw, uint32_t mode, uint32_t fb,
                 DmaTag* at) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kPartPacketBytes));
  if (p == nullptr) {
    DbgReportOnce(kScrModule, kLineArenaFull);
    return false;
  }
  const uint32_t a = emu::to_addr(p);
  uint32_t* q = words(a);
  tag(q, kRef, qw, part->material, kFlushe, direct(4));
  quad(q + 4, 0, 0, 0, 0);
  copy_symbol(q + 4, scr_program_block(m, mode));
  std::memcpy(q + 8, words(part->chain[fb].call_tag), kQw);
  tag(q + 12, kEnd, 0, 0, kNop, kNop);
  sys_dma_chain_insert(at, tag_at(a), tag_at(a + 3 * kQw));
  return true;
}

// The 176-byte header: the first tag (sending the FOGCOL/CLAMP packet, or nothing), buffer
// fb's two light matrices to 0x3F8, an end tag; inserted after at.
void header_packet(const Model* m, uint32_t fb, bool gs_packet, DmaTag* at) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kHeaderPacketBytes));
  if (p == nullptr) {
    DbgReportOnce(kScrModule, kLineArenaFull);
    return;
  }
  const uint32_t a = emu::to_addr(p);
  uint32_t* q = words(a);
  if (gs_packet)
    tag(q, kRef, 3, m->buffer[fb].header_gif, kNop, direct(3));
  else
    tag(q, kCnt, 0, 0, kNop, kNop);
  tag(q + 4, kCnt, 8, 0, kStcycl44, kUnpackLights);
  std::memcpy(q + 8, words(m->buffer[fb].light_colour), 4 * kQw);
  std::memcpy(q + 24, words(m->buffer[fb].light_direction), 4 * kQw);
  tag(q + 40, kEnd, 0, 0, kNop, kNop);
  sys_dma_chain_insert(at, tag_at(a), tag_at(a + 10 * kQw));
}

}  // namespace

void scr_slot_draw_pass(DmaTag* at, uint32_t) {
  StageSlot* slot = stage_slot(0);
  StageModel* sm = scr_slot_model(0);
  if (at == nullptr || slot == nullptr || sm == nullptr) return;
  if (g_System.state_a & kStageOff) return;
  Model* m = &sm->base;
  const uint32_t b = g_System.buffer_index & 1;
  const uint32_t lights = slot_lights(slot, m);
  for (uint32_t i = 0; i < m->part_count; ++i) {
    ModelPart* part = model_part(m, i);
    if (part->flags & (kPartHidden | kPartAlphaBlend)) continue;
    if (!(part->flags & kStagePartNoCull) && part_outside(part)) continue;
    const uint32_t mode = part_program_mode(m, b, lights, part) + kPassModeStep;
    if (part->flags & kStagePartTex1) part_tex1(part);
    if (!part_packet(m, part, kMaterialGifQw, mode, b, at)) break;
  }
  header_packet(m, b, true, at);
}

void scr_draw_part(int32_t slot_index, uint32_t i, DmaTag* at, uint32_t) {
  StageSlot* slot = stage_slot(uint32_t(slot_index));
  StageModel* sm = scr_slot_model(uint32_t(slot_index));
  if (at == nullptr || slot == nullptr || sm == nullptr) return;
  Model* m = &sm->base;
  if (i >= m->part_count) {
    DbgReportOnce(kScrModule, kLineBadPart);
    return;
  }
  if (g_System.state_a & kStageOff) return;
  slot_lights(slot, m);
  ModelPart* part = model_part(m, i);
  if (part->flags & kStagePartTex1) part_tex1(part);
  // The other buffer's chain: its program tags and lights are the last complete frame's.
  const uint32_t other = (g_System.buffer_index & 1) ^ 1;
  if (!part_packet(m, part, 7, part->variant, other, at)) return;
  header_packet(m, other, false, at);
}
