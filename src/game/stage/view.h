#pragma once
// The view object: the per-buffer view packets, the view matrices and the depth-sorted draw
// lists that models and stage parts insert their chains into.
#include <cstdint>

struct ViewObject {
  uint32_t initialised = 0;
};
extern ViewObject g_ViewObject;

void scr_view_init(ViewObject* view);
// Before the tasks: texture-area uploads, then this buffer's three draw lists at layers 8, 5, 4.
void scr_draw_lists_frame(ViewObject* view, uint32_t buffer_index);
// After the tasks: the current buffer's view packet at the tail of layer 0.
void scr_view_send(ViewObject* view);
