// The running stage's end: won by the kill target (in the wave stages, by the last wave), lost
// when the player fell; and the counter of enemies still to defeat.
#include <cstring>

#include "class/c_draw2d.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/menu/text_system.h"
#include "game/menu/warp_record.h"
#include "game/special/special_area.h"
#include "game/special/special_internal.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"

using namespace special;

namespace {

// The end test leaves both win and loss undecided while this bit is set, so a stage cannot end
// then.
constexpr uint32_t kSBEndHeld = 0x8000000;  // of state word B
constexpr uint32_t kFadeWon = 64;
constexpr uint32_t kSoundStopped = 0x50f, kSoundWon = 0x1406080f;
constexpr int32_t kStopTag = 0x77777777;
constexpr uint8_t kWon = 3, kLost = 4;

// Not a pure query: in a wave stage each call that finds no live enemy starts the next wave, so it
// must run at most once per frame. The stage is won when that spawn makes nothing. With the
// enemy_kinds link null the count reads 0, as if the wave were beaten.
bool won(WarpRecord& w) {
  const SpecialLink& l = special_link();
  if (special_wave_stage(w.stage)) {
    const uint32_t alive = l.enemy_kinds ? l.enemy_kinds(nullptr, 0) : 0;
    if (alive != 0) return false;
    // The set is advanced before the spawn because spawn_group takes its group from the area's
    // enemy set; -1 asks for the whole group. With set 0 beaten, emset becomes 1 and group 1's
    // enemies appear, so the result is false until a set makes none.
    ++g_AreaState.emset;
    return (l.spawn_group ? l.spawn_group(-1) : 0) == 0;
  }
  return w.stage >= 0 && w.stage < kSpecialStages && w.kill_count >= w.kill_target;
}

// The counter's frame: pieces of the HUD texture.
constexpr uint32_t kFrameColour = 0x80708070, kFrameDepth = 0xfff7;
void frame_piece(int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v, int32_t tw,
                 int32_t th, bool alpha_test) {
  const TextureRecord* t = vram_find_texture(0, 14);
  if (alpha_test)
    draw2d_sprite_scaled_alpha_test(x, y, kFrameDepth, w, h, kFrameColour, t, 0, 0, u, v, tw, th,
                                    0);
  else
    draw2d_sprite_scaled(x, y, kFrameDepth, w, h, kFrameColour, t, 0, 0, u, v, tw, th, 0);
}

// The dark box behind the digits: an untextured blended rectangle in bucket 2 of the 2D list.
void box(int32_t x, int32_t y, int32_t w, int32_t h) {
  constexpr uint32_t kBytes = 32, kBucket = 2, kBlend = 0x44, kPrim = 0x46, kDepth = 0xfff6;
  constexpr uint32_t kColour = 0x30010101;
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kBytes));
  // A failed packet allocation only loses the box for this frame; the digits and frame are drawn
  // separately.
  if (p == nullptr) return;
  // The words at offsets 0 and 12 are not written below, so this clear is what gives them their
  // zero.
  std::memset(p, 0, kBytes);
  auto put32 = [p](uint32_t at, uint32_t v) { std::memcpy(p + at, &v, 4); };
  // Packs a corner into one word, x in the low half and y in the high half, each with its own
  // origin and scale. For the counter's corner, x 229 gives 2021 * 16 = 0x7e50 and y 384 gives
  // 4256 * 8 = 0x8500, so the word is 0x85007e50.
  auto xy = [](int32_t px, int32_t py) {
    return (uint32_t(px + 1792) * 16 & 0xffff) | (uint32_t(py + 3872) * 8 & 0xffff) << 16;
  };
  put32(4, prim_control(5, 3, kBlend, kPrim));
  put32(8, kColour);
  put32(16, xy(x, y));
  put32(20, kDepth);
  put32(24, xy(x + w, y + h));
  put32(28, kDepth);
  prim_list_insert(&g_PrimLists[kPrimListOverlay], p, kBucket);
}

}  // namespace

int32_t special_stage_end_test() {
  WarpRecord& w = record();
  bool win = false, loss = false;
  if (!(state_word_b() & kSBEndHeld)) {
    const int32_t hp = special_link().player_hp ? special_link().player_hp() : 0;
    // Negative hit points skip won() altogether, so a fallen player neither wins nor calls in
    // another wave. A null link reads as 0 and still allows a win.
    if (hp >= 0) win = won(w);
    loss = w.alive == 0;
  }
  special_stage_counter_draw(0);
  // Loss is tested first, so it prevails when both come true in the same frame.
  if (loss) {
    w.stage_step = kLost;
  } else if (win) {
    if (special_link().fade_out_white) special_link().fade_out_white(kFadeWon);
    if (special_link().sound_stop) special_link().sound_stop(kSoundStopped, kStopTag);
    sound(kSoundWon);
    w.stage_step = kWon;
  } else {
    return 0;
  }
  // Freezes the objects under the same pause source that the next stage start clears.
  pause_source_set(kPauseM, kFreezeObjects);
  return 1;
}

void special_stage_counter_draw(int32_t force) {
  const WarpRecord& w = record();
  // Force only overrides an open message window; a stage with no kill target shows no counter
  // either way.
  if (w.kill_target == 0 || (force == 0 && message_active())) return;
  // Kills beyond the target stay at 0: a target of 10 with 12 kills shows 0, not -2.
  const int32_t left = w.kill_target > w.kill_count ? w.kill_target - w.kill_count : 0;
  moji_print_centred(g_TextSystem, kCentreX, 387, 0, 128, 16, 20, left < 10 ? "%1d" : "%2d", left);
  // The top and bottom edges: two 4-pixel end pieces with a one-texel column stretched to 65
  // pixels between them, which overlaps the right end by one pixel.
  for (const int32_t y : {376, 410}) {
    frame_piece(220, y, 4, 9, 136, 80, 4, 9, true);
    frame_piece(224, y, 65, 9, 147, 80, 1, 9, true);
    frame_piece(288, y, 4, 9, 160, 80, 4, 9, true);
  }
  frame_piece(224, 384, 5, 27, 165, 81, 5, 1, false);
  frame_piece(284, 384, 5, 27, 165, 81, 5, 1, false);
  box(229, 384, 60, 34);
}
