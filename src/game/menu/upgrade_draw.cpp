// The upgrade screen's drawing: the kind's picture, the stock figures, the level-up flash, the
// cursor's blink and the gauges' pulse while stock is poured, then gauges, marks and pips.
#include "emu/memory/console_memory.h"
#include "game/menu/pulse_table.h"
#include "game/menu/text_system.h"
#include "game/menu/upgrade_layout.h"
#include "game/menu/upgrade_screen.h"

namespace {

constexpr uint32_t kSoundPour = 0x1200030f;
constexpr int32_t kPourSoundFrames = 41;
constexpr uint32_t kMusicStart = 0x100;
constexpr int32_t kLevelUpMusic = 950;
constexpr uint32_t kWindowFlags = 0x84000000;
constexpr int32_t kMessageLevelUp = 63;
constexpr uint8_t kFull = 128;

const UpgradeLink& link() { return upgrade_link(); }
int32_t stock() { return link().stock ? link().stock() : 0; }

void pulse(UpgradeScreen* s, UpgradeLayout& l) {
  const int32_t c = s->character & 1;
  LayoutRowColouredScaled& stock_gauge = l.gauges[c][kUpgradeStockGauge];
  LayoutRowColouredScaled& kind_gauge = l.gauges[c][s->selected];
  if (s->frame_flags & kUpgradePoured) {
    // Idle frames park the counter at 40, so the first poured frame wraps it to 0 and the second
    // plays the sound. While pouring goes on it then plays once in 41 frames.
    if (s->pour_sound == 0 && link().sound) link().sound(kSoundPour);
    s->pour_sound = uint8_t((s->pour_sound + 1) % kPourSoundFrames);
    s->pulse_stock = uint8_t((s->pulse_stock + 1) & 63);
    s->pulse_kind = uint8_t((s->pulse_kind + 1) & 63);
    // Only the top byte, the alpha, is replaced. The sum has to stay below 0x100, since the shift
    // would drop anything higher.
    stock_gauge.colour = (stock_gauge.colour & 0xffffff) | uint32_t(0x1f + kPulse.v[s->pulse_stock])
                                                               << 24;
    kind_gauge.colour = (kind_gauge.colour & 0xffffff) | uint32_t(0x1f + kPulse.v[s->pulse_kind])
                                                             << 24;
  } else {
    // All six gauges are reset, so one left in mid-pulse returns to alpha 0x80. The two phases
    // restart 32 apart, half of the 64-entry cycle.
    for (LayoutRowColouredScaled& g : l.gauges[c]) g.colour = (g.colour & 0xffffff) | 0x80000000u;
    s->pulse_stock = 32;
    s->pulse_kind = 0;
    s->pour_sound = 40;
  }
}

}  // namespace

void upgrade_level_up_step(UpgradeScreen* s) {
  // pour sets step 1. Step 1 sets menu_state 1, which makes upgrade_input ignore the pad; step 2
  // fades the old picture out and the flash in; step 3 does the reverse and then opens the message
  // in menu_state 2.
  switch (s->level_up_step) {
    case 1:
      if (link().music_other) link().music_other(kMusicStart, 0, kLevelUpMusic);
      if (link().message_close) link().message_close();
      s->blink = 0;
      s->menu_state = 1;
      s->level_up_step = 2;
      break;
    case 2:
      if (s->picture_alpha > 0) {
        s->picture_alpha = uint8_t(s->picture_alpha > 8 ? s->picture_alpha - 8 : 0);
        // The picture is changed only once its alpha is 0, so the swap is not seen.
        if (s->picture_alpha == 0)
          s->wanted_picture = upgrade_picture(s->character, s->selected, s->levels[s->selected]);
      }
      // From 0 the flash needs 32 calls to reach 128, while a picture at 128 is gone after 16.
      s->flash_alpha = uint8_t(s->flash_alpha + 4 < kFull ? s->flash_alpha + 4 : kFull);
      if (s->flash_alpha == kFull) {
        // Covers a picture whose alpha was already 0 when step 2 began, since the fade above then
        // never asks for the new one.
        s->wanted_picture = upgrade_picture(s->character, s->selected, s->levels[s->selected]);
        s->level_up_step = 3;
      }
      break;
    case 3:
      s->picture_alpha = uint8_t(s->picture_alpha + 8 < kFull ? s->picture_alpha + 8 : kFull);
      // Falls by 1 a call, so step 3 lasts 128 calls, although the picture is full again after 16.
      if (s->flash_alpha > 0) --s->flash_alpha;
      if (s->flash_alpha == 0) {
        s->menu_state = 2;
        s->level_up_step = 0;
        if (link().message_open)
          link().message_open(kMessageLevelUp, kWindowFlags,
                              upgrade_item_kind(s->character, s->selected));
        s->shown_message = kMessageLevelUp;
      }
      break;
    default:
      break;
  }
}

void upgrade_draw(UpgradeScreen* s) {
  UpgradeLayout& l = upgrade_layout();
  const int32_t c = s->character & 1;
  const uint32_t texture = emu::to_addr(s->texture);
  if (link().picture_draw)
    link().picture_draw(332, 107, 0xfffa, 0x808080u | uint32_t(s->picture_alpha) << 24);
  // Capped at 99 to fit the two-digit field. The remainder below 1000 is what the stock gauge
  // shows.
  const int32_t thousands = stock() / 1000;
  moji_print(g_TextSystem, 261, 96, 0, 0x80, 18, 18, "%2d", thousands > 99 ? 99 : thousands);
  moji_print(g_TextSystem, 70, 100, 0, 0x80, 18, 18, "%7d",
             link().stock_before ? link().stock_before() : 0);
  // Runs after the picture is drawn, so a new picture_alpha shows one frame later, while a new
  // flash_alpha shows in this frame.
  upgrade_level_up_step(s);
  // The flash replaces the cursor during a level-up. In menu_state 2, with a message up, neither
  // is drawn.
  if (s->menu_state == 1 || s->level_up_step != 0)
    layout_draw_sprites_coloured(texture, kUpgradeKinds, l.flashes[c], s->flash_alpha);
  else if (s->menu_state != 2)
    layout_draw_sprites(texture, 1, l.cursor, 0x808080u | uint32_t(kPulse.v[s->blink & 63]) << 24,
                        0);
  pulse(s, l);
  layout_draw_sprites_coloured_scaled(texture, kUpgradeKinds + 1, l.gauges[c], 0);
  layout_draw_sprites20(texture, kUpgradeKinds, l.unheld, 0x80808080u, 0);
  layout_draw_sprites20(texture, kUpgradeKinds * kUpgradeLevels, l.pips, 0x80808080u, 0);
}
