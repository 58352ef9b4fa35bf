// The item-get screen: the taken item's picture and name over a doubled image of the world,
// the item added, and a readable item opened in the in-game menu.
#include <algorithm>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/flow/item_inventory.h"
#include "game/flow/item_inventory_detail.h"
#include "game/loader/loader.h"
#include "game/menu/menu_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/drops.h"

namespace {

constexpr uint32_t kUploadArea6 = 0x800000;  // state word 0: texture area 6 every frame
constexpr uint32_t kSoundOpen = 0x400030f, kSoundClose = 0x500030f, kSoundTaken = 0x600030f;
constexpr int32_t kPostEffectKind = 16, kPostEffectPriority = 1;
constexpr uint32_t kFrameArea = 0, kFrameTexture = 14;
constexpr int32_t kMsgTaken = 13, kMsgFull = 19, kMsgLeft = 15;
constexpr uint32_t kMsgFlags = 0x8000000;
constexpr int16_t kLevelMax = 128, kLevelStep = 8;
constexpr int32_t kReadableFirst = 112, kReadableLast = 175;
constexpr int32_t kModeInGameMenu = 3, kMenuOnItem = 1;
constexpr uint32_t kMenuPacketBytes = 0x30000;
constexpr int32_t kPictureX = 179, kPictureY = 116;
constexpr uint32_t kPictureDepth = 0xfff6, kFrameDepth = 0xfff7;
constexpr uint32_t kColourGrey = 0x808080;

// The item window's frame: corners, edges and sides around the picture.
constexpr uint32_t kFrameTail = 9;  // select word 2; select word 1 is 0
constexpr LayoutRow row(uint16_t x, int16_t y, int16_t w, int16_t h, int16_t u, int16_t v,
                        uint16_t tw, uint16_t th) {
  return LayoutRow{1, 0, uint16_t(kFrameDepth), x, y, u, v, w, h, tw, th, uint16_t(kFrameTail), 0};
}
// The rows have to agree with kPictureX and kPictureY: the left side covers x 174 to 178, just
// before the picture at 179, and both sides start at its top, y 116. The edges overlap the corners
// by one pixel.
constexpr LayoutRow kItemFrameLayout[8] = {
    row(170, 107, 9, 9, 136, 80, 9, 9),   row(178, 107, 156, 9, 148, 80, 4, 9),
    row(333, 107, 9, 9, 155, 80, 9, 9),   row(170, 219, 9, 9, 136, 80, 9, 9),
    row(178, 219, 156, 9, 148, 80, 4, 9), row(333, 219, 9, 9, 155, 80, 9, 9),
    row(174, 116, 5, 104, 165, 81, 5, 4), row(333, 116, 5, 104, 165, 81, 5, 4),
};

// State of the one screen that can run at a time. alpha and overlay go from 0 to 128 in steps of
// 8, so a full fade takes 16 calls.
struct GetScreenWork {
  int16_t alpha = 0;
  int16_t overlay = 0;
  ScreenEffectModule* module = nullptr;
  uint32_t buffer = 0;
  uint32_t buffer_generation = 0;
};
GetScreenWork g_work;

void sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }
void message(int32_t n, int32_t kind) {
  moji_msg_open_bank2(n, kMsgFlags, item_name_text_id(kind), 0);
}

// The picture work buffer, a fixed block of console memory (carved again after a fresh start).
uint32_t picture_buffer() {
  if (g_work.buffer == 0 || g_work.buffer_generation != emu::console_static_generation()) {
    g_work.buffer = emu::to_addr(emu::console_static<uint8_t>(kItemPictureBufferBytes));
    g_work.buffer_generation = emu::console_static_generation();
  }
  return g_work.buffer;
}

bool readable(int32_t kind) {
  return kind >= kReadableFirst && kind <= kReadableLast && (item_flags(kind) & kItemReadable);
}

void start(ItemInventory& inv) {
  // Prefetching stays off for the whole screen so that the picture load has the loader; finish
  // turns it on again.
  loader_prefetch_disable();
  sound(kSoundOpen);
  inv.get_result = 0;
  g_work.overlay = 0;
  inv.frame_texture = vram_find_texture(kFrameArea, kFrameTexture);
  g_work.module = screfc_add_module(kPostEffectKind, kPostEffectPriority);
  if (g_work.module) screfc_colour_fade_set(g_work.module, 0);
  item_picture_release();
  inv.get_step = 1;
}

// Runs on a single call, since each outcome moves on from step 4; staying there would add the item
// again.
void take(ItemInventory& inv, int32_t character, int32_t kind, int32_t amount) {
  const int32_t r = item_add(character, kind, amount);
  if (r == -1) {
    inv.get_step = 8;
    message(kMsgFull, kind);
    return;
  }
  // Steps 5 and 6 share one case in step(); 6 only records that a counted item was added with an
  // amount above 1.
  inv.get_step = r == 2 ? 6 : 5;
  message(kMsgTaken, kind);
  sound(kSoundTaken);
}

void finish(ItemInventory& inv, int32_t kind) {
  moji_msg_close(0);
  state_word_0() &= ~kUploadArea6;
  item_picture_release();
  if (readable(kind) && item_mode_request(kModeInGameMenu)) {
    ingame_menu_open_item(kMenuOnItem, kind);
    sys_arena_reserve(kMenuPacketBytes);
  }
  if (g_work.module) screfc_remove_module(g_work.module);
  // draw still runs after this in the same call and again while step 12 waits, and the null keeps
  // it off the removed module.
  g_work.module = nullptr;
  loader_prefetch_enable();
  inv.get_step = 12;
}

// One step's work; true when the screen has ended.
bool step(ItemInventory& inv, int32_t character, int32_t kind, int32_t amount) {
  // A taken item goes through steps 0 to 4, then 5 or 6, then 10, 11 and 12. A full count leaves
  // step 4 for 8 and 9 and joins the same ending at 10.
  switch (inv.get_step) {
    case 0:
      start(inv);
      break;
    case 1:
      // Step 0 only turned prefetching off; one already under way has to finish before the picture
      // load starts.
      if (loader_prefetch_busy()) break;
      item_picture_load_step(kind, picture_buffer(), 1, 0);
      inv.get_step = 2;
      break;
    case 2:
      if (item_picture_load_step(kind, picture_buffer(), 0, 0) == 0) {
        inv.get_step = 3;
        g_work.alpha = 0;
      }
      // The overlay rises only while the picture loads, as step 3 raises alpha alone. A load that
      // takes 5 calls leaves it at 40.
      g_work.overlay = std::min<int16_t>(int16_t(g_work.overlay + kLevelStep), kLevelMax);
      break;
    case 3:
      g_work.alpha = std::min<int16_t>(int16_t(g_work.alpha + kLevelStep), kLevelMax);
      if (g_work.alpha >= kLevelMax) inv.get_step = 4;
      break;
    case 4:
      take(inv, character, kind, amount);
      break;
    case 5:
    case 6:
      if (moji_msg_active()) break;
      sound(kSoundClose);
      inv.get_step = 10;
      // The result waits in the inventory until step 12 ends the screen; until then the caller
      // gets 0.
      inv.get_result = 1;
      break;
    case 8:
      if (moji_msg_active()) break;
      message(kMsgLeft, kind);
      inv.get_step = 9;
      inv.get_result = 0;
      break;
    case 9:
      if (moji_msg_active()) break;
      sound(kSoundClose);
      inv.get_step = 10;
      inv.get_result = -1;
      break;
    case 10:
      g_work.overlay = std::max<int16_t>(int16_t(g_work.overlay - kLevelStep), 0);
      g_work.alpha = std::max<int16_t>(int16_t(g_work.alpha - kLevelStep), 0);
      // Testing alpha alone is enough: it starts here at 128, the overlay is never higher, and
      // both lose 8 per call.
      if (g_work.alpha == 0) inv.get_step = 11;
      break;
    case 11:
      finish(inv, kind);
      break;
    case 12:
      // The caller gets its result only when the loader is idle. Step 0 leaves the screen ready to
      // start afresh.
      if (loader_busy()) break;
      inv.get_step = 0;
      return true;
    default:  // a step no call reaches: start over
      inv.get_step = 0;
      break;
  }
  return false;
}

void draw(const ItemInventory& inv, uint16_t ran, bool overlay_was_up) {
  // ran is the step as it was before this call's work, so the picture first shows on the call
  // after its load ended. In step 10 it goes with the overlay: from an overlay of 40 it is drawn
  // for 5 more calls, though alpha needs 16 to reach 0.
  const bool picture = (ran >= 3 && ran <= 9) || (ran == 10 && overlay_was_up);
  if (picture) {
    const uint32_t colour = uint32_t(g_work.alpha) << 24 | kColourGrey;
    // The frame is drawn only when the picture's sprite was queued, so it does not appear around
    // an empty window.
    if (item_picture_draw(kPictureX, kPictureY, kPictureDepth, colour) &&
        inv.frame_texture != nullptr)
      layout_draw_sprites(emu::to_addr(inv.frame_texture), 8, kItemFrameLayout, colour,
                          kFrameDepth);
  }
  screen_double_image_draw(uint8_t(g_work.overlay));
  // The effect gets half the overlay's level, so it peaks at 64.
  if (g_work.module) screfc_colour_fade_set(g_work.module, uint8_t(g_work.overlay / 2));
}

}  // namespace

void item_get_screen_begin() {
  // Resetting the step is enough, because the work of steps 0 and 2 clears the result and both
  // fade levels.
  g_ItemInventory.get_step = 0;
  moji_msg_close(0);
}

int32_t item_get_screen(int32_t character, int32_t kind, int32_t amount) {
  ItemInventory& inv = g_ItemInventory;
  if (!item_kind_valid(kind)) return -1;  // no such item: nothing to take
  // Read before step() changes it, since both the test below and draw need the step this call
  // began with.
  const uint16_t ran = inv.get_step;
  // Once the screen has let texture area 6 go, its closing frames leave the bit alone.
  if (ran < 12) state_word_0() |= kUploadArea6;
  const bool overlay_was_up = g_work.overlay > 0;
  // The ending call draws nothing and hands out the result stored by step 5, 6 or 9.
  if (step(inv, character, kind, amount)) return inv.get_result;
  draw(inv, ran, overlay_was_up);
  return 0;
}
