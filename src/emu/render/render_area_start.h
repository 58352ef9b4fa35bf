#pragma once
// The renderer's fixes at each area start: the frame clock starts again, and in a few areas the
// stage models' single-sided parts are drawn two-sided. The frame clock and the stage models
// belong to the layers above, which register them here at start-up.
#include <cstdint>

// One part of a stage model: the flags of its record in the model data, and its own flags,
// which the visitor may change.
using RenderStagePartVisit = void (*)(uint32_t record_flags, uint32_t* part_flags);

struct RenderAreaStartHost {
  void (*restart_frame_clock)() = nullptr;
  uint16_t (*area_code)() = nullptr;  // the current area
  // Visits every part of every stage model loaded for the area, models in registration order.
  void (*each_stage_part)(RenderStagePartVisit visit) = nullptr;
};

// A field left null is skipped.
void RenderSetAreaStartHost(const RenderAreaStartHost& host);
// Called as the last action of each area load.
void RenderAreaStartFixes();

// Part flag 0x4 makes the part's draw take the two-sided micro program.
inline constexpr uint32_t kRenderPartTwoSided = 0x4;
