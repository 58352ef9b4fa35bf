// The stage model class: its operations table, program blocks, groups, bound lists and colour
// blending.
#include <cstring>
#include <new>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/stage/stage_model.h"
#include "game/stage/stage_model_words.h"
#include "game/stage/stage_services.h"

using namespace stage_words;

namespace {

constexpr uint32_t kRenderVertexData = 11;
constexpr uint32_t kWorkBlockBytes = 144;
constexpr uint32_t kWorkBlockKey = 3;
constexpr uint32_t kProgramTagNoop = 0x10000000;  // cnt, QWC 0

// The micro program of each program mode. Mode bit 0 (the part's program bit) draws two-sided,
// bit 1 (a light reaches the part) takes the point-light programs, 5 is never culled, and the
// mirror pass's modes (8 up) see the reflection's winding turned, so they cull the other way.
// Modes that no part forms (4, 6, 12, 14) take those of the bits they have.
constexpr uint8_t kStageModeProgram[kStageProgramCount] = {
    1, 2, 3, 4, 1, 0, 3, 4,  // the slot's own draw
    9, 2, 3, 4, 9, 0, 3, 4,  // the mirror pass
};

uint32_t g_programs = 0;
uint32_t g_programs_generation = 0;

}  // namespace

ModelPartNode* scr_part_work_block(ModelPart* part) {
  ModelPartNode* node = model_part_list_find(part, kWorkBlockKey);
  if (node == nullptr) {
    node = static_cast<ModelPartNode*>(stage_work_alloc(kWorkBlockBytes, 16));
    if (node == nullptr) return nullptr;
    std::memset(node, 0, kWorkBlockBytes);
    model_part_list_append(part, node, kWorkBlockKey);
  }
  part->flags |= kStagePartOwnTransform;
  return node;
}

namespace {
constexpr uint32_t kBlockHead = 32;  // the descriptor, padded to two quadwords
uint32_t whole_groups(uint32_t n) { return (n + 15) & ~15u; }
}  // namespace

uint32_t scr_vertex_block_bytes(const ModelPart* part, uint32_t s) {
  if (part == nullptr || s >= part->strip_count) return 0;
  return whole_groups(model_strip(part, s, 0)->vertex_count) * 8 + kBlockHead;
}

StripDescriptor* scr_vertex_block_bind(ModelPart* part, uint32_t s, void* block) {
  if (part == nullptr || block == nullptr || s >= part->strip_count) return nullptr;
  const StripDescriptor source = *model_strip(part, s, 0);
  const uint32_t at = emu::to_addr(block);
  const uint32_t n = whole_groups(source.vertex_count);
  auto* d = static_cast<StripDescriptor*>(block);
  std::memset(block, 0, kBlockHead + n * 8);
  *d = source;
  d->texcoords = at + kBlockHead;
  d->joints_or_colours = at + kBlockHead + n * 4;
  if (source.texcoords)
    std::memcpy(emu::to_ptr<uint8_t>(d->texcoords), emu::to_ptr<uint8_t>(source.texcoords), n * 4);
  if (source.joints_or_colours)
    std::memcpy(emu::to_ptr<uint8_t>(d->joints_or_colours),
                emu::to_ptr<uint8_t>(source.joints_or_colours), n * 4);
  uint32_t* pairs = emu::to_ptr<uint32_t>(part->strip_pairs);
  pairs[2 * s] = pairs[2 * s + 1] = at;
  return d;
}

StripDescriptor* scr_vertex_block(const ModelPart* part, uint32_t s) {
  if (part == nullptr || s >= part->strip_count) return nullptr;
  StripDescriptor* d = model_strip(part, s, 0);
  // Only a work block carries its arrays right behind itself, and it serves both buffers.
  const uint32_t at = emu::to_addr(d);
  if (d == nullptr || model_strip(part, s, 1) != d || d->texcoords != at + kBlockHead)
    return nullptr;
  return d;
}

void scr_vertex_block_upload(const StripDescriptor* block) {
  if (block) PktQueueRenderCommand(0, kRenderVertexData, emu::to_addr(block), 0, 0);
}

StageModel* scr_model_construct(void* storage) {
  g_ModelClasses[kModelClassStage] = {scr_model_layout, v_tag_chunk_trans_update};
  auto* sm = static_cast<StageModel*>(storage);
  std::memset(static_cast<void*>(sm), 0, sizeof *sm);
  sm->base.class_index = kModelClassStage;
  return sm;
}

uint32_t scr_program_table() {
  if (g_programs == 0 || g_programs_generation != emu::console_static_generation()) {
    // Sixteen entries and their blocks.
    const uint32_t bytes = kStageProgramCount * 4 + kStageProgramCount * kStageProgramBlockBytes;
    auto* p = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
    g_programs_generation = emu::console_static_generation();
    if (p == nullptr) return g_programs = 0;
    std::memset(p, 0, bytes);
    g_programs = emu::to_addr(p);
    auto* table = reinterpret_cast<uint32_t*>(p);
    const uint32_t blocks = g_programs + kStageProgramCount * 4;
    for (uint32_t m = 0; m < kStageProgramCount; ++m)
      table[m] = blocks + m * kStageProgramBlockBytes;
  }
  // Each block is its mode's micro-program symbol, taken afresh at every layout so that a table
  // made before the symbols were built still names its programs once they are. Without symbols
  // a cnt of no quadwords stands in: zero bytes would read as a refe tag and end the chain
  // before its vertices.
  const uint32_t* table = emu::to_ptr<uint32_t>(g_programs);
  for (uint32_t m = 0; m < kStageProgramCount; ++m) {
    auto* block = emu::to_ptr<uint32_t>(table[m]);
    const uint32_t symbol = EmuMicroProgramSymbol(kStageModeProgram[m]);
    if (symbol != 0) {
      std::memcpy(block, emu::to_ptr<uint32_t>(symbol), kStageProgramBlockBytes);
    } else {
      std::memset(block, 0, kStageProgramBlockBytes);
      block[0] = kProgramTagNoop;
    }
  }
  return g_programs;
}

Mat4* scr_group_params(StageModel* model, uint32_t n) {
  if (model == nullptr || n >= model->group_count) return nullptr;
  return emu::to_ptr<Mat4>(model->group_matrices) + n;
}

void scr_group_set_param(StageModel* model, uint32_t n, const Mat4& m) {
  if (model == nullptr || n >= model->group_count) {
    DbgReportOnce(kScrModule, kLineBadGroup);
    return;
  }
  for (uint32_t i = 0; i < model->base.part_count; ++i) {
    ModelPart* part = model_part(&model->base, i);
    if (!(model_part_record(part)->groups & (1u << n))) continue;
    scr_part_work_block(part);
  }
  emu::to_ptr<Mat4>(model->group_matrices)[n] = m;
  model->active_groups |= 1u << n;
}

void scr_bind_part_list(StageModel* model, uint32_t list, uint32_t count) {
  if (model == nullptr) return;
  model->bound_list = list;
  model->bound_count = count;
  const auto* r = emu::to_ptr<const StagePartMatrix>(list);
  for (uint32_t k = 0; k < count && r != nullptr; ++k)
    if (r[k].part < model->base.part_count)
      scr_part_work_block(model_part(&model->base, r[k].part));
}

void scr_vertex_colour_blend(StageModel* model, int32_t n, float t, uint32_t b) {
  if (model == nullptr || b > 1) return;
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;  // outside 0..1 the weights would wrap
  const uint32_t a = uint32_t(int32_t(t * 256.0f)), c = uint32_t(int32_t((1.0f - t) * 256.0f));
  for (uint32_t i = 0; i < model->base.part_count; ++i) {
    ModelPart* part = model_part(&model->base, i);
    const ModelPartRecord* r = model_part_record(part);
    if (r->colour_sets == 0) continue;
    // A set beyond the part's count has no colours to blend towards.
    if (n >= 0 && uint32_t(n) >= r->colour_sets) continue;
    const auto* chunk_d = emu::to_ptr<const StripDescriptor>(r->strips);
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      StripDescriptor* d = model_strip(part, s, b);
      const uint8_t* base = emu::to_ptr<const uint8_t>(chunk_d[s].joints_or_colours);
      uint8_t* out = emu::to_ptr<uint8_t>(d->joints_or_colours);
      if (out == base) continue;  // never rewrite the chunk's own colours
      const uint32_t v = d->vertex_count;
      if (n < 0) {
        std::memcpy(out, base, ((v + 3) & ~3u) * 4);
      } else {
        const uint32_t set = emu::to_ptr<const uint32_t>(chunk_d[s].weights_or_sets)[n];
        const uint8_t* target = emu::to_ptr<const uint8_t>(set);
        for (uint32_t k = 0; k < v; ++k)
          for (uint32_t ch = 0; ch < 3; ++ch)
            out[4 * k + ch] =
                uint8_t(((target[4 * k + ch] * a) >> 8) + ((base[4 * k + ch] * c) >> 8));
      }
      PktQueueRenderCommand(0, kRenderVertexData, emu::to_addr(d), 0, 0);
    }
  }
}
