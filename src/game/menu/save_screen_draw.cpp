// The save and load screens' frame: headline, the slide-in of the frame elements, the ten slot
// tiles, the cursor and the summary panel of the selected used slot.
#include "class/c_prim_list.h"
#include "diag/dbg_output.h"
#include "game/menu/game_settings.h"
#include "game/menu/hud.h"
#include "game/menu/layout_packet.h"
#include "game/menu/save_load.h"
#include "game/menu/save_screen_rows.h"
#include "game/menu/svld_screen.h"
#include "game/menu/text_system.h"

namespace {

constexpr uint32_t kRowSprite = 8;
constexpr uint32_t kPrimBuckets = 1024;
// Masks tested against the unlock word; any one bit of a mask is enough to show its summary line.
constexpr uint32_t kShownDifficulty = 0x00380000, kShownSpecial = 0x40C00000;
constexpr uint32_t kFramesPerHour = 216000, kFramesPerMinute = 3600;
// 100 hours of 216000 frames, the first time that no longer fits two hour digits.
constexpr uint32_t kPlayTimeCap = 21600000;
constexpr int32_t kSlideFrames = 10, kSlideShift = 23, kElementFrames = 3, kElementShift = 41;
constexpr uint16_t kElements = 10;
// Row of the first slot's tile in each group; slot k's tile is k rows further on.
constexpr uint8_t kRowFirstElement = 31, kRowUsedAtCursor = 11, kRowUsed = 21;
constexpr uint8_t kListChoose = 6, kListQuestion = 7;  // steps of the slot lists
// Must equal the tile spacing built into the row table, or the cursor drifts off its tile.
constexpr int32_t kTileStep = 41;

SaveLoadRecord& rec() { return g_SaveLoad; }
SaveScreenState& scr() { return g_SaveLoad.screen; }

// A textured sprite into the depth-sorted first primitive list; the texels run from (u, v) up
// to (u_end, v_end).
void sprite_texels(uint32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u,
                   int32_t v, int32_t u_end, int32_t v_end, uint32_t colour, uint32_t depth) {
  // With no packet memory left the sprite is simply missing from this frame.
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(layout::kPacketBytes));
  if (!p) return;
  const layout::Sprite s{
      colour, uint8_t(colour >> 24), texture, 0,     0,           u,          v, u_end,
      v_end,  uint32_t(x),           y,       depth, uint32_t(w), uint32_t(h)};
  layout::fill(p, s);
  // One bucket covers 64 depth units and larger depths share the last. Depths 0xFFF0 to 0xFFF4 all
  // land in bucket 1023, so picture, captions, frame and cursor are not separated by bucket.
  const uint32_t bucket = depth / 64 < kPrimBuckets ? depth / 64 : kPrimBuckets - 1;
  prim_list_insert(&g_PrimLists[kPrimListMain], p, bucket);
}

void sprite(uint32_t texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t u, int32_t v,
            uint32_t colour, uint32_t depth) {
  // The end texel lies one past the sprite's size: a 33 wide tile at u 33 runs to 67.
  sprite_texels(texture, x, y, w, h, u, v, u + w + 1, v + h + 1, colour, depth);
}

uint32_t row_colour(const SaveScreenRow& r) {
  return uint32_t(r.colour[0]) | uint32_t(r.colour[1]) << 8 | uint32_t(r.colour[2]) << 16 |
         uint32_t(r.colour[3]) << 24;
}

// Only sprite rows are drawn; rows 2-10 never.
void draw_row(uint32_t texture, const SaveScreenRow& r, int32_t shift = 0) {
  if (r.kind != kRowSprite) return;
  // The shift is subtracted, so a positive one moves the row left and a negative one right.
  sprite(texture, int32_t(r.x) - shift, r.y, r.width, r.height, r.u, r.v, row_colour(r), r.depth);
}

// The caller must keep n within the row table; nothing here checks its upper end.
void draw_layout_row(uint32_t n, int32_t shift = 0) {
  if (n < 2 || n > 10) draw_row(scr().textures[0], kSaveScreenRows[n], shift);
}

void headline() {
  if (rec().variant == kSvldSave) draw_layout_row(0);
  if (rec().variant == kSvldLoad) draw_layout_row(1);
  if (rec().variant == kSvldProfile) {
    const uint8_t* text = moji_get_message(1, 95);
    // Passed through "%s" so that a percent sign in the message is not taken as a format.
    if (text) moji_print_centred(g_TextSystem, 245, 120, 0, 0x80, 20, 20, "%s", text);
  }
}

// Advances one step per drawn frame. The first element takes 11 frames, counting 10 down to 0, and
// each of the other nine takes 4, so the tiles are ready on frame 47. The profile variant has no
// tiles and is ready at once.
void slide_in() {
  SaveScreenState& c = scr();
  if (rec().variant == kSvldProfile) {
    c.layout_ready = 1;
    return;
  }
  switch (c.layout_state) {
    case 0:
      c.layout_frames = kSlideFrames;
      c.layout_elements = 1;
      c.layout_state = 1;
      // Falls through so the first element is already drawn on the frame that sets up the slide.
      [[fallthrough]];
    case 1:
      // The offset shrinks with the count in whole pixels: 23, 20, 18 and so on down to 0.
      draw_layout_row(kRowFirstElement, kSlideShift * c.layout_frames / kSlideFrames);
      if (c.layout_frames > 0) {
        --c.layout_frames;
        return;
      }
      c.layout_state = 2;
      c.layout_elements = 2;
      c.layout_frames = kElementFrames;
      return;
    case 2:
      for (uint16_t e = 0; e < c.layout_elements; ++e) {
        const bool newest = e + 1 == c.layout_elements;
        // Only the newest element moves, by 41, 27, 13 and 0 pixels. As the tiles stand 41 apart,
        // it starts on its left neighbour's place and slides out to its own.
        draw_layout_row(kRowFirstElement + e,
                        newest ? kElementShift * c.layout_frames / kElementFrames : 0);
      }
      if (c.layout_frames > 0) {
        --c.layout_frames;
        return;
      }
      if (c.layout_elements >= kElements) {
        c.layout_state = 3;
        c.layout_ready = 1;
        return;
      }
      ++c.layout_elements;
      c.layout_frames = kElementFrames;
      return;
    default:
      return;
  }
}

void print_message(int32_t x, int32_t y, int32_t message) {
  const uint8_t* text = moji_get_message(1, uint32_t(message));
  if (text) moji_print(g_TextSystem, x, y, 0, 0x80, 16, 16, "%s", text);
}

void summary_panel(const SlotSummary& s) {
  print_message(28, 197, 88);
  // Characters 0-3 take messages 77-80; the difficulty names start right after at 81, so a larger
  // character would show one of those.
  print_message(128, 197, 77 + s.character);
  print_message(28, 224, 89);
  int32_t hours = 0, minutes = 0;
  save_screen_play_time(s.play_time, &hours, &minutes);
  moji_print(g_TextSystem, 128, 224, 0, 0x80, 16, 16, "%d\x81\x46%02d", hours, minutes);
  print_message(28, 251, 90);
  moji_print(g_TextSystem, 128, 251, 0, 0x80, 16, 16, "%d", int32_t(s.save_count));
  // A bit from the record, the header buffer or the running game's settings is enough, so the
  // extra lines appear whichever of them holds the unlock.
  const uint32_t unlock = rec().unlock1 | save_buffers().header.unlock1 | g_Settings.unlock;
  if (unlock & kShownDifficulty) {
    print_message(28, 278, 91);
    print_message(128, 278, 81 + s.difficulty);
  }
  if (unlock & kShownSpecial) {
    print_message(28, 305, 92);
    const int32_t name = save_screen_special_name(s.special_start);
    // An unknown special value leaves the heading without a name.
    if (name >= 0) print_message(128, 305, name);
  }
  const int32_t mode = rec().variant == kSvldLoad ? 2 : 3;
  hud_update(mode);
  hud_draw(mode);
}

// The slot picture, or the dark rectangle while it is not ready, and its caption.
void slot_picture() {
  // Both conditions are needed: a new request clears ready while set can still name the previous
  // slot's picture until the next load starts.
  const SvldPicture& p = scr().picture;
  if (p.ready && p.set) {
    // Calls sprite_texels directly because the picture is scaled: texels 40-224 by 0-128 fill 207
    // by 127 pixels.
    sprite_texels(p.set, 271, 195, 207, 127, 40, 0, 224, 128, 0x80808080, 0xFFF0);
    // An index beyond the caption table falls back to the first caption, keeping the lookup in
    // bounds.
    const uint32_t caption = p.index < kSaveCaptionRows ? p.index : 0;
    draw_row(scr().textures[1], kSaveCaptionTable[caption]);
  } else {
    sprite(0, 271, 195, 478 - 271, 322 - 195, 0, 0, 0x80000000, 0xFFF0);
  }
}

void tiles() {
  const SaveLoadRecord& s = rec();
  const SaveScreenState& c = scr();
  const SaveDirectory& d = s.directories[s.port & 1];
  // In sub-state 0 every tile is drawn as empty, whatever the directory copy holds.
  const bool listing = c.sub_state != 0;
  for (uint32_t k = 0; k < kSaveSlots; ++k) {
    const bool used = d.slots[k].in_use != 0 && listing;
    if (!used) {
      draw_layout_row(kRowFirstElement + k);
    } else if (k == c.slot_cursor) {
      draw_layout_row(kRowUsedAtCursor + k);
    } else {
      draw_layout_row(kRowUsed + k);
    }
  }
  if (c.sub_state == 1 && (s.sub_step == kListChoose || s.sub_step == kListQuestion)) {
    // The rows are placed for slot 0, and the negative shift moves them right: slot 3 adds 123,
    // taking the cursor's left edge from 51 to 174, just left of its tile at 178.
    for (const SaveScreenRow& r : kSaveCursorRows)
      draw_row(c.textures[0], r, -kTileStep * int32_t(c.slot_cursor));
  }
  // A cursor past the last slot reads slot 0 instead of running off the array.
  const SlotSummary& at = d.slots[c.slot_cursor < kSaveSlots ? c.slot_cursor : 0];
  if (listing && at.in_use) {
    summary_panel(at);
    slot_picture();
  }
}

}  // namespace

// State 0 makes the next draw replay the slide-in from its first element; until that ends no tiles
// or summary are drawn.
void save_screen_layout_reset() {
  scr().layout_state = 0;
  scr().layout_ready = 0;
  scr().layout_frames = 0;
  scr().layout_elements = 0;
}

void save_screen_draw() {
  headline();
  slide_in();
  // Tested after slide_in, so the tiles appear on the very frame that finishes the slide. From
  // then on slide_in draws nothing and the tiles stand in for its elements.
  if (scr().layout_ready && rec().variant != kSvldProfile) tiles();
}

// Times from 100 hours up show as 99:59. Below that both parts round down: 12345678 frames give 57
// hours and 9 minutes.
void save_screen_play_time(uint32_t frames, int32_t* hours, int32_t* minutes) {
  *hours = 99;
  *minutes = 59;
  if (frames < kPlayTimeCap) {
    *hours = int32_t(frames / kFramesPerHour);
    *minutes = int32_t(frames / kFramesPerMinute % 60);
  }
}

// Maps values 0-3 to message numbers; any other value is reported and gives -1, which the caller
// must test before printing.
int32_t save_screen_special_name(uint8_t value) {
  static constexpr int32_t kNames[] = {94, 85, 86, 87};
  if (value < 4) return kNames[value];
  DbgReportOnce("save_screen_special_name", __LINE__);
  return -1;
}
