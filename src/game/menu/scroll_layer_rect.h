#pragma once
// The record of the scroll-layer list (scroll_layer.h): a texture rectangle whose VRAM picture
// scrolls a little every frame, or which is copied into another texture, handed to the list by
// the module that owns it (area scripts, effect layers, stage objects). Rects live in their
// owners' console-memory records and link to each other by console address; the list is rebuilt
// every frame.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct TextureRecord;

struct UvRect {
  emu::cptr<TextureRecord> texture_set;
  emu::cptr<TextureRecord> copy_target_set;  // null: a scroll rect
  uint16_t x, y;                             // top-left texel of the rectangle
  uint16_t target_x, target_y;               // copy rects: where the rectangle goes
  uint16_t w, h;
  int16_t du;                             // 1/64 texel per frame
  int16_t dv;                             // 1/256 texel line per frame
  uint16_t u_accumulator, v_accumulator;  // scroll not yet applied, same units
  emu::cptr<UvRect> link;
  uint8_t texture_index;
  uint8_t target_index;
};
static_assert(sizeof(UvRect) == 36);

struct UvRectList {
  emu::cptr<UvRect> head;
  emu::cptr<UvRect> tail;
};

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
