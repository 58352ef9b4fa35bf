#pragma once
// The scroll-layer list: during a frame modules hand in rectangles of textures whose VRAM
// picture moves a little every frame, or that are copied into another texture; after the tasks
// the system frame turns them into local-transfer packets at the tail of ordering-table layer 0,
// which the texture cache carries out before anything of the frame draws.
// scroll_layers_reset and scroll_layers_run are declared with the frame's other services in
// game/menu/menu_services.h.
#include <cstdint>

#include "game/menu/scroll_layer_rect.h"

struct TextureRecord;

// This frame's list. Owners append with ascr_uv_rect_link (or the same steps); each rect must
// stay valid until scroll_layers_run has run.
extern UvRectList g_ScrollLayers;

// Each transfer packet takes this much of the frame's packet arena; it uses the first 112 bytes.
inline constexpr uint32_t kScrollPacketBytes = 1088;
// Move packets pass the picture through this block.
inline constexpr uint16_t kScrollMoveBlock = 512;

// Scroll directions of a move packet, as the texture cache reads them.
enum ScrollDirection : uint16_t {
  kScrollPlusU = 0,
  kScrollMinusU = 1,
  kScrollPlusV = 2,
  kScrollMinusV = 3,
};

// One frame of a scroll rect: its accumulators advance and every whole step (4 texels across,
// 1 line down) becomes a move packet, the horizontal one first.
void scroll_layer_step(UvRect* rect);
// The copy packet of a copy rect.
void scroll_layer_copy(UvRect* rect);

// Build one transfer packet and link it at the tail of layer 0; nothing when the arena is full.
void scroll_move_packet(uint16_t source, uint16_t destination, uint16_t buffer_width,
                        uint16_t format, uint16_t x, uint16_t y, uint16_t destination_x,
                        uint16_t destination_y, uint16_t w, uint16_t h, uint16_t amount,
                        uint16_t direction);
void scroll_copy_packet(uint16_t source, uint16_t target, uint16_t buffer_width, uint16_t format,
                        uint16_t x, uint16_t y, uint16_t target_x, uint16_t target_y, uint16_t w,
                        uint16_t h);

// Entry i of a texture set: its GS pixel format and its VRAM block base.
uint8_t texture_record_format(const TextureRecord* set, uint32_t i);
uint16_t texture_record_base(const TextureRecord* set, uint32_t i);
