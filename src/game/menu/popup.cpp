#include "game/menu/popup.h"

#include <cstring>

#include "base/calc.h"
#include "class/c_draw2d.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/menu/challenge.h"
#include "game/menu/hud_number.h"

namespace {
// GS screen units back to 2D positions: x in pixels, y in half lines.
constexpr int32_t kScreenOffsetX = 1792, kScreenOffsetY = 3872;
constexpr int32_t kDepthBias = 50;
// Depths from here on would wrap past the front when biased: such popups draw in front.
constexpr uint32_t kDepthWrap = 0xFFFFFFCDu;
constexpr int16_t kFrontDepth = -1;
// Above this life a popup rises slowly at full strength; below, it fades with its life as alpha.
constexpr int16_t kFadeLife = 128;
constexpr uint32_t kPopupColourFull = 0x80607080u;
constexpr uint32_t kPopupRgb = 0x607080u;
// The backdrop: 64 x 32 texels of the digit texture, drawn 22 pixels left of the number.
constexpr int32_t kBackdropOffset = 22;
constexpr int32_t kBackdropU = 64, kBackdropV = 120, kBackdropW = 64, kBackdropH = 32;
constexpr int32_t kPopupDigitW = 20, kPopupDigitH = 24;

void step(PopupEntry& p) {
  if (p.life > kFadeLife) {
    p.life = int16_t(p.life - 1);
    p.y -= 1;
  } else {
    p.life = int16_t(p.life - 8);
    p.y -= 2;
  }
}

uint32_t colour_of(int16_t life) {
  if (life > kFadeLife) return kPopupColourFull;
  return (uint32_t(life) << 24) + kPopupRgb;
}
}  // namespace

void popups_init(PopupEntry* pool) {
  g_Challenge.popups = pool;
  if (pool) std::memset(pool, 0, kPopupPoolBytes);
}

void popup_add(const Vec4& point, int32_t value) {
  PopupEntry* pool = g_Challenge.popups.get();
  if (!pool) return;
  for (uint32_t i = 0; i < kPopupCount; ++i) {
    PopupEntry& p = pool[i];
    if (p.active) continue;
    IVec4 screen;
    calc_trans_pers_q(screen, point, nullptr);
    p.x = (screen.x >> 4) - kScreenOffsetX;
    p.y = 2 * (screen.y >> 4) - kScreenOffsetY;
    p.depth = uint32_t(screen.z) >= kDepthWrap ? kFrontDepth : int16_t(screen.z + kDepthBias);
    p.value = int16_t(value);
    p.life = kPopupLife;
    p.active = 1;
    return;
  }
}

void popups_draw() {
  PopupEntry* pool = g_Challenge.popups.get();
  if (!pool) return;
  const bool frozen = (g_System.freeze[0] & kFreezePopups) != 0;
  const TextureRecord* digits = vram_find_texture(kDigitTextureArea, kDigitTextureId);
  for (uint32_t i = 0; i < kPopupCount; ++i) {
    PopupEntry& p = pool[i];
    if (!p.active) continue;
    if (!frozen) step(p);
    const uint32_t colour = colour_of(p.life);
    if (p.life <= 0) p.active = 0;
    if (!digits) continue;
    draw2d_sprite_alpha_test(p.x - kBackdropOffset, p.y, uint32_t(int32_t(p.depth)), kBackdropW,
                             kBackdropH, colour, digits, 0, 0, kBackdropU, kBackdropV, 0);
    hud_draw_number(p.x - kBackdropOffset, p.y, -1, p.value, p.depth, kPopupDigitW, kPopupDigitH,
                    colour);
  }
}
