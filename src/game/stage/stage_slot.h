#pragma once
// The area's stage slots: each holds one stage model built in place and its per-buffer draw
// lists. They live in the game record; the record tells the stage layer where (a source
// function), since the stage layer sits below it.
#include <cstdint>

inline constexpr uint32_t kStageSlotCount = 2;
inline constexpr uint32_t kStageSlotTags = 257;
inline constexpr uint32_t kDmaTagBytes = 16;
// Room for the stage model built in place in a slot: the model base and the stage's own fields.
inline constexpr uint32_t kStageModelStorageBytes = 512;

// A stage slot of the area (slot k draws at ordering-table layer k + 2).
struct StageSlot {
  uint32_t model;  // console address of the StageModel in storage; 0 while empty
  uint8_t pad0[12];
  alignas(16) uint8_t storage[kStageModelStorageBytes];
  // One draw chain per frame buffer: a head slot and its end tag, built by the chain initialiser.
  alignas(16) uint8_t tags[2][kStageSlotTags * kDmaTagBytes];
  uint8_t light_count;  // point lights applied to the model this frame
  uint8_t layer;        // slot index + 2
  uint8_t pad1[14];
};
static_assert(sizeof(StageSlot) % 16 == 0);

// The slots and the count of filled ones (the game record's).
struct StageSlotTable {
  StageSlot* slots = nullptr;  // kStageSlotCount of them
  uint8_t* count = nullptr;
};
using StageSlotSource = StageSlotTable (*)();
// Installs where the slots are; null leaves the stage layer without slots (loads refused).
void stage_slots_set_source(StageSlotSource source);
// The slots now; both fields null when no source is installed.
StageSlotTable stage_slots();
// Slot i of the area, null when out of range or there are no slots.
StageSlot* stage_slot(uint32_t i);

// Where stage parts' work blocks come from (the game's work heap, installed with the slots'
// source); without one a part gets no block and draws with the view's matrices.
using StageWorkAlloc = void* (*)(uint32_t bytes, uint32_t align);
void stage_set_work_alloc(StageWorkAlloc alloc);
void* stage_work_alloc(uint32_t bytes, uint32_t align);
