/*
 * Marks a view as initialised and ignores null; the other calls do nothing.
 */
#include "game/stage/view.h"

ViewObject g_ViewObject;

void scr_view_init(ViewObject* view) {
  if (view) view->initialised = 1;
}
void scr_draw_lists_frame(ViewObject*, uint32_t) {}
void scr_view_send(ViewObject*) {}
