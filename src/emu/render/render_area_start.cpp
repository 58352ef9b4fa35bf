#include "emu/render/render_area_start.h"

namespace {

RenderAreaStartHost g_host;

// Areas whose stage models show the back faces of their single-sided parts.
constexpr uint16_t kTwoSidedAreas[] = {0x100, 0x102, 0x103, 0x306, 0x309, 0x505, 0xC01};
// A part keeps its sides when its record has any of these flags (blended parts among them), or
// when its own flags have kPartKeep.
constexpr uint32_t kRecordKeep = 0x29 | 0x2;
constexpr uint32_t kPartKeep = 0x8;

bool two_sided_area(uint16_t area) {
  for (uint16_t a : kTwoSidedAreas)
    if (a == area) return true;
  return false;
}

void make_two_sided(uint32_t record_flags, uint32_t* part_flags) {
  if (!(record_flags & kRecordKeep) && !(*part_flags & kPartKeep))
    *part_flags |= kRenderPartTwoSided;
}

}  // namespace

void RenderSetAreaStartHost(const RenderAreaStartHost& host) { g_host = host; }

void RenderAreaStartFixes() {
  if (g_host.restart_frame_clock) g_host.restart_frame_clock();
  if (!g_host.area_code || !g_host.each_stage_part) return;
  if (two_sided_area(g_host.area_code())) g_host.each_stage_part(make_two_sided);
}
