#pragma once
// Sizes and words of the stage model's chains, shared by its layout and drawing files.
#include <cstdint>

#include "class/c_model_words.h"
#include "game/stage/stage_model.h"

namespace stage_words {

inline constexpr const char* kScrModule = "c_scr";
inline constexpr int kLineVertexCount = 1946;
// Sites of our own checks.
inline constexpr int kLineBadTexture = 9001;
inline constexpr int kLineThirdModel = 9002;
inline constexpr int kLineBadGroup = 9003;
inline constexpr int kLineNotColourSets = 9004;
inline constexpr int kLineArenaFull = 9005;
inline constexpr int kLineNoSlots = 9006;
inline constexpr int kLineBadScrollTable = 9007;
inline constexpr int kLineNoRoom = 9008;

inline constexpr uint32_t kQw = 16;
inline constexpr uint32_t kHeaderQw = 14;     // 3 of GS packet, 11 of chain
inline constexpr uint32_t kHeaderEndQw = 13;  // the header chain's end tag
inline constexpr uint32_t kPartChainQw = 5;
inline constexpr uint32_t kBatchQw = 9;
inline constexpr uint32_t kGsBlockBytes = 64;
// Batches of a long packet start every kStageBatchStep vertices (a multiple of 16, so each
// batch's arrays start on a quadword) and hold two vertices more.
inline constexpr uint32_t kStageBatchStep = 32736;
static_assert(kStageBatchStep + kStageBatchOverlap <= kStageBatchMax);

// Points the four reference tags of the batch at `at` at the descriptor's arrays from vertex first.
inline void batch_references(uint32_t at, const StripDescriptor& d, uint32_t first) {
  uint32_t* q = model_words::words(at);
  model_words::set_addr(q + 16, d.joints_or_colours + first * 4);
  model_words::set_addr(q + 20, d.positions + first * 12);
  model_words::set_addr(q + 24, d.texcoords + first * 4);
  model_words::set_addr(q + 28, d.normals + first * 12);
}

// Points every batch of every part chain of frame buffer b at that buffer's strip descriptors;
// the stage model and the receivers lay their batches out alike (one tag, then the batches).
inline void batch_references_refresh(const Model* model, uint32_t b) {
  if (b > 1) return;
  for (uint32_t i = 0; i < model->part_count; ++i) {
    const ModelPart* part = model_part(model, i);
    uint32_t at = part->chain[b].first_strip_block;
    for (uint32_t s = 0; s < part->strip_count; ++s) {
      const StripDescriptor& d = *model_strip(part, s, b);
      at += kQw;
      for (uint32_t k = 0; k < scr_batch_count(d.vertex_count); ++k) {
        uint32_t first = 0, count = 0;
        scr_batch(d.vertex_count, k, &first, &count);
        batch_references(at, d, first);
        at += kBatchQw * kQw;
      }
    }
  }
}

// Console address of program block m of the model's table (0 when none).
inline uint32_t scr_program_block(const Model* model, uint32_t m) {
  return model->programs != 0 && m < kStageProgramCount ? model_words::words(model->programs)[m]
                                                        : 0;
}

}  // namespace stage_words
