#pragma once
// The 2D texture rectangle that modules hand to the frame's scroll-layer list, and the list
// itself. A rect lives in console memory: the list links rects through their 32-bit link words.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct TextureRecord;

// 36 bytes. du is in 1/64 texel per frame, dv in 1/256 texel line per frame; the accumulators
// keep the distance not yet applied. A null copy target makes a scroll rect.
struct UvRect {
  emu::cptr<TextureRecord> texture_set;
  emu::cptr<TextureRecord> copy_target_set;
  uint16_t x, y;
  uint16_t target_x, target_y;
  uint16_t w, h;
  int16_t du, dv;
  uint16_t u_accumulator, v_accumulator;
  emu::cptr<UvRect> link;
  uint8_t texture_index;
  uint8_t target_index;
};
static_assert(sizeof(UvRect) == 36);

struct UvRectList {
  emu::cptr<UvRect> head, tail;
};

// This frame's scroll-layer list (the scroll layers own it: emptied before the tasks, drawn
// after them). Each appended rect must stay valid until then.
extern UvRectList g_ScrollLayers;

// A scroll rect over (u, v, w, h) of the texture, moving by (du, dv); not linked, no copy
// target, nothing accumulated, texture and target index 0. The target position is kept.
inline void uv_rect_init(UvRect* rect, TextureRecord* texture, uint16_t u, uint16_t v, uint16_t w,
                         uint16_t h, int16_t du, int16_t dv) {
  rect->texture_set = texture;
  rect->copy_target_set = nullptr;
  rect->x = u;
  rect->y = v;
  rect->w = w;
  rect->h = h;
  rect->du = du;
  rect->dv = dv;
  rect->u_accumulator = rect->v_accumulator = 0;
  rect->link = nullptr;
  rect->texture_index = rect->target_index = 0;
}

// Appends the rect at the list's tail; its own link becomes null.
inline void uv_rect_link(UvRectList* list, UvRect* rect) {
  if (!list->head)
    list->head = rect;
  else
    list->tail.get()->link = rect;
  list->tail = rect;
  rect->link = nullptr;
}
