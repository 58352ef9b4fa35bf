// The HUD's drawing: icons and texts with depth test only, bars with alpha test above 127 and
// frames with alpha test not equal 0, each group behind the register values it needs (a bucket
// draws in reverse order of insertion).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "class/c_system.h"
#include "game/menu/hud.h"
#include "game/menu/hud_internal.h"
#include "game/menu/menu_services.h"

namespace {
using hud::Draw;
using hud::Sprite;

constexpr uint32_t kNoHud = 0x2000000;       // of state word A
constexpr uint32_t kSpecialLayout = 0x8000;  // of state word A
constexpr uint32_t kTimedArea = 0x2000;      // of state word A
constexpr uint64_t kTestDepthOnly = 0x517fd, kTestAlphaAbove = 0x50000, kTestAlphaNonZero = 0x5000f;
constexpr uint64_t kTex1Linear = 0x61, kTex1Plain = 1;
constexpr uint32_t kOrbColour4 = 0x0f1f7f;
constexpr uint32_t kItemColours[4] = {0x204078, 0x787820, 0x207878, 0x202078};  // items 251-254

struct Frame {
  const HudRecord& h;
  uint8_t alpha;
  int32_t palette;  // the character type's frame palette
};

// A wave from 0 to 1 that repeats every 64 frames: 0.5 at frame 0, 1 at frame 16 and 0 at frame
// 48.
float pulse(const HudRecord& h) {
  return (std::sin(float(h.frame_counter) * 6.2831853f / 64.0f) + 1.0f) * 0.5f;
}

// Places a row relative to the HUD's origin with the frame's alpha. The palette is the caller's if
// not negative, else the row's own, else the character's frame palette.
Draw at(const Frame& f, const Sprite& r, int32_t w, int32_t hgt, uint32_t colour,
        int32_t palette = -1) {
  return Draw{f.h.texture,
              f.h.origin_x + r.x,
              f.h.origin_y + r.y,
              w,
              hgt,
              colour,
              f.alpha,
              palette >= 0 ? palette : (r.palette >= 0 ? r.palette : f.palette),
              false};
}

void sprite(const Frame& f, const Sprite& r, int32_t w, int32_t hgt, uint32_t colour) {
  hud::put_sprite(r, at(f, r, w, hgt, colour));
}

// Item 253 takes entry 2, 0x207878; items outside 251-254 keep the caller's colour.
uint32_t item_colour(uint8_t item, uint32_t otherwise) {
  return item >= 251 && item <= 254 ? kItemColours[item - 251] : otherwise;
}

// ---- icons
void draw_icons(const Frame& f) {
  const HudRecord& h = f.h;
  // These two types have a single icon in place of the orbs and emblem.
  if (h.character == 2 || h.character == 3) {
    const Sprite& r = hud::kIconRows[6];
    sprite(f, r, r.width, r.height, h.character == 2 ? 0x4f3f5f : 0x5f4f3f);
    return;
  }
  const bool cycle = h.character == 4 && h.gauge_kind == 12;
  const uint32_t cycle_colour = h.colour[0] | h.colour[1] << 8 | h.colour[2] << 16;
  // Type 4 shows its stock only with gauge kind 12 and five orbs otherwise. The other types show
  // their stock, or five orbs while special_hud is set.
  const int32_t orbs = h.character == 4 ? (cycle ? h.stock : 5) : (h.special_hud ? 5 : h.stock);
  if (h.mode == 0) {
    const bool glows = h.character == 4 || h.special_hud || h.stock >= 5;
    // Swings between 64 and 127, scaled by the HUD's fade, so a glow does not vanish at the low
    // point of its pulse.
    const uint8_t glow_alpha = uint8_t((64.0f + 63.0f * pulse(h)) * h.alpha);
    // The glows go in before the orbs and are therefore drawn after them, as the bucket reverses
    // the order. They come from the second sheet, so texture, alpha and the glow mark are replaced
    // in the Draw.
    for (int32_t i = 0; glows && i < std::min(orbs, 5); ++i) {
      const Sprite& r = hud::kIconRows[8 + i];
      Draw d = at(f, r, r.width, r.height, hud::rgb(r));
      d.texture = h.texture2, d.alpha = glow_alpha, d.glow = true;
      hud::put_sprite(r, d);
    }
    if (h.special_hud || h.special_colour) {
      const Sprite& r = hud::kIconRows[7];
      Draw d = at(f, r, r.width, r.height, hud::rgb(r));
      d.texture = h.texture2, d.alpha = glow_alpha, d.glow = true;
      hud::put_sprite(r, d);
    }
  }
  for (int32_t i = 0; i < std::min(orbs, 5); ++i) {
    const Sprite& r = hud::kIconRows[i];
    const uint32_t c = h.character == 4 ? (cycle ? cycle_colour : kOrbColour4) : hud::rgb(r);
    sprite(f, r, r.width, r.height, c);
  }
  const Sprite& emblem = hud::kIconRows[5];
  // While special_hud is set the emblem takes the colour of gauge kind 10, whatever weapon is
  // held.
  uint32_t c = hud::gauge_colour(h.special_hud ? 10 : h.gauge_kind);
  if (h.character == 4 && h.special_colour == 1) c = hud_dim_colour(&h, 1);
  sprite(f, emblem, emblem.width, emblem.height, c);
}

// ---- texts
void text(const char* s, int32_t x, int32_t y, uint32_t colour, uint8_t alpha) {
  hud_draw_string(s, x, y, 10, (colour & 0xffffff) | uint32_t(alpha) << 24);
}

void draw_texts(const Frame& f) {
  const HudRecord& h = f.h;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", h.thousands);
  text(buf, h.origin_x + 142, h.origin_y + 35, 0x909090, f.alpha);
  if (h.popup_state == 2 || h.popup_state == 3) {
    std::snprintf(buf, sizeof buf, h.popup_sign ? "+%d" : "%d", h.popup_value);
    const uint32_t c = (h.popup_sign ? 0x6050c0 : 0x50b0c0) | uint32_t(f.alpha) << 24;
    // Keeps the right edge at origin + 130 with 10 pixels per character: "+250" starts at origin +
    // 90.
    const int32_t x = h.origin_x + 130 - 10 * int32_t(std::strlen(buf));
    if (h.popup_state == 2) {
      hud_draw_string_wide(buf, x, h.origin_y + 32, c);
    } else {
      // In state 3 the text stretches and fades as the timer gets smaller. At 10 it is 13 high
      // from y + 32 at full alpha; at 5 it is 23 high from y + 27 at half alpha. The middle stays
      // in place. The timer must not exceed 10, or the alpha passes that of the HUD.
      const uint32_t faded = (c & 0xffffff) | uint32_t(f.alpha * h.popup_timer / 10) << 24;
      hud::draw_glyphs(buf, x, h.origin_y + h.popup_timer + 22, 10, 33 - 2 * h.popup_timer, false,
                       faded);
    }
  }
  const bool special_layout = g_System.state_b & kSpecialLayout;
  if (h.character == 0 && !special_layout) {
    // A count of 255 is a marker, printed as "xm" instead of a number.
    if (h.item_count == 255)
      std::snprintf(buf, sizeof buf, "xm");
    else
      std::snprintf(buf, sizeof buf, "x%2d", h.item_count);
    text(buf, h.origin_x + 70, h.origin_y + 2, item_colour(h.equip_item, 0x909090), f.alpha);
  } else if (h.character == 2) {
    std::snprintf(buf, sizeof buf, "x%2d", h.item_count);
    text(buf, h.origin_x + 63, h.origin_y + 9, 0x909090, f.alpha);
  }
}

// ---- bars
// A value bar (rows n, n + 1, n + 2): the shown part, the part just lost and the warning pulse
// from the shown end to the maximum.
void value_bar(const Frame& f, uint32_t n, int32_t shown, int32_t target, int32_t max, bool warning,
               uint32_t colour, int32_t extra_height) {
  const Sprite& r0 = hud::kBarRows[n];
  // Ten units make one pixel. With shown 500, target 300 and maximum 1000, the kept part is 30
  // wide, the lost part 20 wide from 30, and the warning 50 wide from 50. While a value rises, the
  // bar ends at shown and there is no lost part.
  const int32_t kept = std::min(shown, target) / 10;
  sprite(f, r0, kept, r0.height + extra_height, colour ? colour : hud::rgb(r0));
  if (target < shown) {
    const Sprite& r1 = hud::kBarRows[n + 1];
    Draw d =
        at(f, r1, (shown - target) / 10, r1.height + extra_height, colour ? colour : hud::rgb(r1));
    d.x += kept;
    hud::put_sprite(r1, d);
  }
  if (warning) {
    const Sprite& r2 = hud::kBarRows[n + 2];
    Draw d =
        at(f, r2, (max - shown) / 10, r2.height + extra_height, colour ? colour : hud::rgb(r2));
    d.x += shown / 10;
    d.alpha = uint8_t(pulse(f.h) * f.h.alpha * 63.0f);
    hud::put_pulse(d);
  }
}

// A vertical bar growing up from its row's y.
void column(const Frame& f, uint32_t n, int32_t height, bool pulse_row) {
  const Sprite& r = hud::kBarRows[n];
  Draw d = at(f, r, r.width, height, hud::rgb(r));
  // Rows are placed by their top edge, so moving up by the height leaves the foot at the row's y.
  d.y -= height;
  if (pulse_row) {
    d.alpha = uint8_t(pulse(f.h) * f.h.alpha * 63.0f);
    hud::put_pulse(d);
  } else {
    hud::put_sprite(r, d);
  }
}

// True only in mode 0 when both the state word and the link report a timed area; a link without
// the entry counts as no. draw_bars and draw_frames both ask here, so the time bar and its frame
// appear together.
bool timed_area(const HudRecord& h) {
  const HudPlayerLink& link = hud_player_link();
  return h.mode == 0 && (g_System.state_b & kTimedArea) && link.timed_area && link.timed_area();
}

void draw_bars(const Frame& f) {
  const HudRecord& h = f.h;
  if (!h.special_hud) {
    value_bar(f, 0, h.hp_shown, h.hp_target, h.hp_max_shown, h.low_hp, 0, h.character == 4 ? 5 : 0);
    if (h.character != 2 && h.character != 3) {
      // These gauge kinds get a plain bar as long as the maximum, with no lost part or warning.
      // Kinds 12 and 13 get no bar at all.
      if (h.gauge_kind == 0 || h.gauge_kind == 10 || h.gauge_kind == 11) {
        const Sprite& r = hud::kBarRows[7];
        hud::put_sprite(
            r, at(f, r, h.gauge_max_shown / 10, r.height, hud::rgb(r), h.character == 1 ? 0 : 6));
      } else if (h.gauge_kind != 12 && h.gauge_kind != 13) {
        value_bar(f, 4, h.gauge_shown, h.gauge_target, h.gauge_max_shown, h.gauge_short,
                  hud::gauge_colour(h.gauge_kind), 0);
      }
    }
  } else {
    // The special gauge replaces both the hit point and weapon bars, at four units to a pixel.
    const Sprite& r = hud::kBarRows[8];
    sprite(f, r, h.special_gauge / 4, r.height, hud::rgb(r));
  }
  const Sprite& progress = hud::kBarRows[9];
  // Shows the points within the current thousand: 2500 points give 500 / 16 = 31 pixels, and the
  // longest bar is 999 / 16 = 62. The lower of shown and target is used, so a loss shows at once.
  sprite(f, progress, (std::min(h.points_shown, h.points_target) % 1000) / 16, progress.height,
         hud::rgb(progress));
  if (h.preview_flags & 1) {
    const uint32_t c = hud::gauge_colour(h.preview_kind);
    const Sprite& r = hud::kBarRows[14];
    sprite(f, r, h.preview_width, r.height, c);
    if (h.preview_flags & 2) {
      const Sprite& p = hud::kBarRows[15];
      Draw d = at(f, p, h.preview_width, p.height, c);
      d.alpha = uint8_t(pulse(h) * h.alpha * 63.0f);
      hud::put_pulse(d);
    }
  }
  if (timed_area(h)) {
    // Time is drawn at two pixels per unit. With shown 40 and target 30, the kept column is 60
    // high and the lost part fills the 20 pixels above it, from 80 down to 60 above the foot.
    const int32_t kept = std::min(h.time_shown, h.time_target);
    column(f, 10, 2 * kept, false);
    if (h.time_target < h.time_shown) {
      const Sprite& r = hud::kBarRows[11];
      Draw d = at(f, r, r.width, 2 * (h.time_shown - h.time_target), hud::rgb(r));
      d.y -= 2 * h.time_shown;
      hud::put_sprite(r, d);
    }
    if (h.low_time) column(f, 12, 2 * kept, true);
  }
}

// ---- frames
void draw_frames(const Frame& f) {
  const HudRecord& h = f.h;
  const uint32_t select =
      (h.character == 4 || h.special_hud) ? hud::kSelectSpecial : hud::kSelectNormal;
  const bool special_layout = g_System.state_b & kSpecialLayout;
  // A summary from the card may hold any maximum: the extensions are taken in 64 bits.
  const int32_t ext_hp = int32_t((int64_t(h.hp_max_shown) - 1280) / 10);
  const int32_t ext_gauge = int32_t((int64_t(h.gauge_max_shown) - 1280) / 10);
  // The divisors match the bars, ten for hit points and four for the special gauge, so the frame
  // grows in step with the bar's longest width.
  const int32_t ext_special = h.character == 4 ? h.hp_max_shown / 10 - 26 : h.special_max / 4 - 26;
  // Indexed by (kind - 1) / 2: kinds 1 and 2 follow the hit points, 3 and 4 the gauge, 5 and 6 the
  // special gauge. A maximum of 1280 gives extension 0 for the first two, and 1600 gives 32.
  const int32_t extensions[3] = {ext_hp, ext_gauge, ext_special};
  // A row with flags 0 ends each list, so a real row needs a flag set.
  for (const Sprite* r = hud::kFrameLists[h.character]; r->flags; ++r) {
    const uint32_t kind = r->flags & hud::kKindMask;
    if (!(r->flags & select) || (kind == 7 && special_layout)) continue;
    Draw d = at(f, *r, r->width, r->height, hud::rgb(*r));
    if (kind >= 1 && kind <= 6) {
      // In pairs: the odd kind stretches by its extension, the even one moves by it.
      const int32_t ext = extensions[(kind - 1) / 2];
      if (kind & 1)
        d.width = ext;
      else
        d.x += ext;
    } else if (kind == 7) {
      d.colour = item_colour(h.equip_item, d.colour);
    } else if (kind >= 15 && kind <= 18) {
      // The joins close the step where one extension outruns the other: 15 and 16 where the
      // hit points' is longer, 17 and 18 where the gauge's is.
      const bool hp_longer = kind <= 16;
      const int32_t longer = hp_longer ? ext_hp : ext_gauge;
      const int32_t shorter = hp_longer ? ext_gauge : ext_hp;
      // With extensions of 32 for hit points and 10 for the gauge, kind 15 starts 10 further right
      // and is 22 wide, and kind 16 moves by 32 to sit at its end.
      if (kind == 15 || kind == 17) {
        d.x += shorter;
        d.width = longer - shorter;
      } else {
        d.x += longer;
        // With no step to close, the end piece gets width 0.
        if (longer <= shorter) d.width = 0;
      }
    }
    hud::put_sprite(*r, d);
  }
  if (h.preview_flags & 1) {
    const Sprite& r = hud::kPreviewFrame;
    Draw d = at(f, r, r.width, r.height, hud::rgb(r));
    d.depth -= 1;
    hud::put_sprite(r, d);
  }
  if (timed_area(h)) {
    const Sprite& r = hud::kTimeFrame;
    sprite(f, r, r.width, r.height, hud::rgb(r));
  }
}
}  // namespace

// Fills the bucket for one frame. The bucket draws in reverse, so each group runs under the
// registers inserted after it: frames under kTestAlphaNonZero and kTex1Plain, bars under the
// second kTestDepthOnly, texts and icons under kTestAlphaAbove and kTex1Linear. The first register
// put here takes effect last. Moving a group or a register therefore changes the state of its
// neighbours.
void hud_draw(int32_t mode) {
  HudRecord& h = hud_state();
  if (g_System.state_b & kNoHud) return;
  if ((g_System.state_b & kSpecialLayout) && !h.special_hud) return;
  // Stored before the groups are drawn, since draw_icons and timed_area read the mode from the
  // record.
  h.mode = uint8_t(mode);
  if (h.alpha == 0.0f) return;
  if ((mode == 2 || mode == 3) && h.summary_bad) return;
  // The character indexes the palettes here and the frame lists in draw_frames, so it is checked
  // before either is used.
  if (h.character >= hud::kCharacterTypes) return;
  h.draw_alpha = h.alpha == 1.0f ? 127 : uint8_t(h.alpha * 127.0f);
  const Frame f{h, h.draw_alpha, hud::kFramePalettes[h.character]};
  hud::put_register(hud::kBucket, hud::kTest1, kTestDepthOnly);
  draw_icons(f);
  draw_texts(f);
  hud::put_register(hud::kBucket, hud::kTest1, kTestAlphaAbove);
  hud::put_register(hud::kBucket, hud::kTex1, kTex1Linear);
  draw_bars(f);
  hud::put_register(hud::kBucket, hud::kTest1, kTestDepthOnly);
  draw_frames(f);
  hud::put_register(hud::kBucket, hud::kTest1, kTestAlphaNonZero);
  hud::put_register(hud::kBucket, hud::kTex1, kTex1Plain);
}

// Draws the puzzle gauge in its own bucket at a fixed place, apart from the HUD's origin and fade.
// As in hud_draw, the registers for a sprite are inserted after it.
void puzzle_gauge_draw() {
  const HudRecord& h = hud_state();
  using hud::kPuzzleBucket;
  hud::put_register(kPuzzleBucket, hud::kTest1, kTestDepthOnly);
  hud::put_register(kPuzzleBucket, hud::kTest1, kTestAlphaAbove);
  hud::put_register(kPuzzleBucket, hud::kTex1, kTex1Linear);
  const int32_t v = h.puzzle_gauge;
  // The colour moves from (207, 207, 79) at 0 to (255, 31, 0) at 200. The sums are unsigned, so
  // the value has to stay within the range set by puzzle_gauge_set.
  const uint32_t red = uint32_t(48 * v + 41400) / 200, green = uint32_t(41400 - 176 * v) / 200,
                 blue = uint32_t(79 * (200 - v)) / 200;
  uint32_t alpha = 88;
  // Above 132 the alpha pulses, more strongly as the gauge fills: the swing is 0 at 133 and (7800
  // - 5187) / 67 = 39 at 200, so alpha then runs from 88 to 127.
  if (v > 132)
    alpha = 88 + uint32_t((std::sin(float(h.frame_counter) * 6.2831853f / 64.0f) + 1.0f) / 2.0f *
                          float((v * 39 - 5187) / 67));
  const Sprite& r = hud::kBarRows[13];
  // The height equals the value and the top moves up by the same amount, so the gauge fills from
  // the bottom.
  hud::put_sprite(r,
                  Draw{h.texture, 16 + r.x, 16 + r.y - v, r.width, v, red | green << 8 | blue << 16,
                       uint8_t(alpha), 6, false, hud::kPuzzleDepth, kPuzzleBucket});
  hud::put_register(kPuzzleBucket, hud::kTest1, kTestDepthOnly);
  const Sprite& frame = hud::kPuzzleFrame;
  hud::put_sprite(
      frame, Draw{h.texture, 16 + frame.x, 16 + frame.y, frame.width, frame.height, hud::rgb(frame),
                  127, 6, false, hud::kPuzzleDepth - 1, kPuzzleBucket});
  hud::put_register(kPuzzleBucket, hud::kTest1, kTestAlphaNonZero);
  hud::put_register(kPuzzleBucket, hud::kTex1, kTex1Plain);
}
