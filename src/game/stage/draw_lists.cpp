// The draw lists: per frame buffer three runs of 1025 DMA tags, re-made every frame and linked
// whole into the ordering table, so that chains inserted by depth are sent far to near.
#include "game/stage/draw_lists.h"

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/stage/view.h"

namespace {

constexpr int32_t kDepthMax = int32_t(kDrawListSlots << kDrawListDepthShift) - 1;

uint32_t current_buffer() { return g_System.buffer_index & 1; }

void insert(DrawListSet* set, uint32_t k, DmaTag* start, DmaTag* end, int32_t depth) {
  if (!set || !start || !end) {
    DbgReportOnce("draw_lists", __LINE__);
    return;
  }
  // A depth beyond the screen's range would index past the slots: keep it at the nearest end.
  if (depth < 0 || depth > kDepthMax) {
    DbgReportOnce("draw_lists", __LINE__);
    depth = depth < 0 ? 0 : kDepthMax;
  }
  DmaTag* list = draw_list(set, k, current_buffer());
  sys_dma_chain_insert(&list[uint32_t(depth) >> kDrawListDepthShift], start, end);
}

}  // namespace

DmaTag* draw_list(DrawListSet* set, uint32_t k, uint32_t buffer) {
  if (!set || k >= kDrawLists / 2) return nullptr;
  return set->lists[2 * k + (buffer & 1)];
}

void draw_lists_frame(DrawListSet* set, uint32_t buffer_index) {
  texarea_clut_uploads();
  if (!set) {
    DbgReportOnce("draw_lists", __LINE__);
    return;
  }
  for (uint32_t k = 0; k < 3; ++k)
    sys_dma_chain_init(draw_list(set, k, buffer_index), kDrawListTags);
  for (uint32_t k = 0; k < 3; ++k) {
    DmaTag* list = draw_list(set, k, current_buffer());
    ot_link_chain_cur(&list[0], &list[kDrawListSlots], kDrawListLayer[k]);
  }
}

void draw_list0_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth) {
  insert(set, 0, start, end, depth);
}
void draw_list1_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth) {
  insert(set, 1, start, end, depth);
}
void draw_list2_insert(DrawListSet* set, DmaTag* start, DmaTag* end, int32_t depth) {
  insert(set, 2, start, end, depth);
}
