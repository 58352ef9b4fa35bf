// The game over's pictures: the captured screen zooming away and the title settling over it.
#include <cmath>

#include "class/c_draw2d.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/record/game_record.h"
#include "game/state/area_modes.h"

namespace {

constexpr int32_t kCentreX = 256, kCentreY = 224;
constexpr int32_t kCaptureW = 512, kCaptureH = 224;
constexpr uint32_t kImageDepth = 0xfff0, kTitleDepth = 0xfff2;
constexpr int32_t kTitleFadeFrames = 180;
constexpr float kTitleScale = 2.7f, kTitleShrinkX = 0.008333334f, kTitleShrinkY = 0.0095f;
constexpr float kTitleAlphaStep = 0.7111111f;
// The captured screen's descriptor of the three the record keeps.
constexpr int32_t kCaptureDescriptor = 2;

uint32_t grey(int32_t level, int32_t alpha) {
  const uint32_t l = uint32_t(level) & 0xff;
  return uint32_t(alpha & 0xff) << 24 | l << 16 | l << 8 | l;
}

}  // namespace

GameOverImage gameover_screen_image_at(int32_t zoom) {
  return {0x1000 + zoom * 16 / 7, 0x700 + zoom * 8 / 7, zoom, zoom / 6};
}

GameOverTitle gameover_title_at(int32_t frame) {
  const float f = float(frame < kTitleFadeFrames ? frame : kTitleFadeFrames);
  return {kTitleScale - kTitleShrinkX * f, kTitleScale - kTitleShrinkY * f, kTitleAlphaStep * f};
}

// The scales are in 1/0x1000 of the screen's width and 1/0x700 of its height. The 2D list draws
// upright sprites only, so the turn by image.angle is not shown.
void gameover_draw_screen_image(const GameOverImage& image) {
  const auto* capture =
      reinterpret_cast<const TextureRecord*>(&game_record().frame_buffers[kCaptureDescriptor]);
  const int32_t w = image.scale_x / 8, h = image.scale_y / 4;
  draw2d_sprite_scaled(kCentreX - w / 2, kCentreY - h / 2, kImageDepth, w, h,
                       grey(128, image.alpha), capture, 0, 0, 0, 0, kCaptureW, kCaptureH, 0);
}

void gameover_draw_title(uint32_t picture, const GameOverTitle& title) {
  const auto* t = emu::to_ptr<const TextureRecord>(picture);
  if (t == nullptr) return;
  const int32_t tw = 1 << (t->width_log2 & 15), th = 1 << (t->height_log2 & 15);
  const int32_t w = int32_t(std::lround(float(tw) * title.scale_x));
  const int32_t h = int32_t(std::lround(float(th) * title.scale_y));
  draw2d_sprite_scaled(kCentreX - w / 2, kCentreY - h / 2, kTitleDepth, w, h,
                       grey(128, int32_t(title.alpha)), t, 0, 0, 0, 0, tw, th, 0);
}
