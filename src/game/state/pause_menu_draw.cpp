// The pause menu's picture: the world dimmed behind three framed entries.
#include "class/c_draw2d.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/menu/menu_services.h"
#include "game/record/game_record.h"
#include "game/state/area_modes.h"

namespace {

constexpr uint32_t kDimDepth = 0xfffb, kFrameDepth = 0xfffa;
constexpr uint32_t kFrameTexture = 14;
constexpr int32_t kMessageBank = 1, kFirstMessage = 11;
constexpr int32_t kTextY = 175, kEntryStep = 30, kCell = 20;
constexpr int32_t kFrameW = 200, kFrameH = 24, kFrameLeft = 24, kFrameTop = 2;
// Layout of the frame: a left cap, a stretched middle and a right cap.
constexpr int32_t kCapW = 16;

// The frame is placed relative to this value, so text and frame shift together by 6 between the
// two groups of languages.
int32_t text_x() {
  switch (g_System.language_code) {
    case 1:
    case 8:
    case 9:
    case 10:
      return 256;
    default:
      return 250;
  }
}

// Packs a grey with alpha in the top byte, clamping both inputs to 0..255 so that neither can
// spill into a neighbouring byte. Level 85 with alpha 128 gives 0x80555555.
uint32_t colour(int32_t level, int32_t alpha) {
  const uint32_t l = uint32_t(level < 0 ? 0 : level > 255 ? 255 : level);
  const uint32_t a = uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  return a << 24 | l << 16 | l << 8 | l;
}

}  // namespace

void pause_menu_draw_entry(int32_t entry, int32_t alpha, int32_t brightness, bool cursor) {
  // The cursor's entry sits one unit higher, frame included, since the frame's top is derived from
  // y: entry 2 is at 235, or 234 under the cursor.
  const int32_t y = kTextY + kEntryStep * entry - (cursor ? 1 : 0);
  const int32_t x = text_x();
  // If the texture is not found the frame is left out and the text is still drawn, so the menu
  // stays usable.
  if (const TextureRecord* frame = vram_find_texture(1, kFrameTexture)) {
    const uint32_t c = colour(brightness * 2 / 3, alpha);
    const int32_t left = x - kFrameLeft, top = y - kFrameTop;
    draw2d_sprite_scaled(left, top, kFrameDepth, kCapW, kFrameH, c, frame, 0, 0, 0, 0, kCapW,
                         kFrameH, 0);
    // The middle stretches a 16 wide strip of the texture over 200 - 2 * 16 = 168. The three
    // pieces read the texture at 0, 16 and 32.
    draw2d_sprite_scaled(left + kCapW, top, kFrameDepth, kFrameW - 2 * kCapW, kFrameH, c, frame, 0,
                         0, kCapW, 0, kCapW, kFrameH, 0);
    draw2d_sprite_scaled(left + kFrameW - kCapW, top, kFrameDepth, kCapW, kFrameH, c, frame, 0, 0,
                         2 * kCapW, 0, kCapW, kFrameH, 0);
  }
  moji_print_prop_alt(moji_message_text(kMessageBank, kFirstMessage + entry), x, y, 0,
                      colour(brightness, alpha), kCell);
}

void pause_menu_draw(const GameRecord& r) {
  const int32_t* v = r.pause_menu;
  // The dimming follows the first entry at half its alpha, so it settles at 64 and is gone before
  // the later entries have faded out.
  draw2d_fill_screen(0, 0, 0, uint32_t(v[kPmAlpha] / 2), kDimDepth);
  for (int32_t e = 0; e < kPauseEntries; ++e)
    pause_menu_draw_entry(e, v[kPmAlpha + e], v[kPmBrightness + e], e == r.sub_step);
}
