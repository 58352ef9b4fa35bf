// The results screen: the tally page, the rank page, then one announcement per new unlock.
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/menu/menu_services.h"
#include "game/menu/results.h"
#include "game/menu/svld_screen.h"
#include "game/menu/text_system.h"
#include "game/stage/background.h"

// The tally and the screen share this record. results_tally has to run first: it sets the state to
// 0 and fills in the totals, rank and new unlocks that the screen reads.
ResultsRecord g_Results;

namespace {

constexpr uint32_t kResidentTop = 0xB52800;
constexpr uint32_t kItemBufferBytes = 0x10000, kPictureBufferBytes = 0x20000;
constexpr uint32_t kResultsArea = 1, kResultsTexture = 0xFFFF13;
constexpr uint32_t kFrameArea = 0, kFrameTexture = 14;
constexpr uint32_t kItemShown = 0x00800000;  // system flag word
constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kStart = 0x80;
// Five counters at the top score of 10 points each.
constexpr uint32_t kPerfect = 50;
constexpr uint16_t kFirstItem = 244;
constexpr uint32_t kItemBits = 0x38;  // new-unlock bits 3-5

// The file numbers of the two pages, ordinary and perfect.
constexpr int32_t kPageFiles[2][2] = {{0, 1}, {54, 55}};

uint32_t pressed() { return g_Pad.views[0].game_pressed; }

void fade_in(uint32_t n) { svld_fade_in(n); }
void fade_out(uint32_t n) { svld_fade_out(n); }
bool loader_idle() { return svld_loader_idle(); }
// Picks the file by the point total, so the tally must be complete. The states after a request
// wait for loader_idle before they select the background.
void request_page(const ResultsRecord* r, int32_t page) {
  svld_request_file(kPageFiles[r->point_total == kPerfect ? 1 : 0][page]);
}

// Counts down; true once it is 0.
bool count(ResultsRecord* r) {
  // The test comes before the decrement, so a countdown of 32 gives false 32 times and true on the
  // 33rd call.
  if (r->countdown == 0) return true;
  --r->countdown;
  return false;
}

void print_text(int32_t message, int32_t y) {
  const uint8_t* text = moji_get_message(0, uint32_t(message));
  if (!text) return;
  if (results_left_aligned())
    moji_print(g_TextSystem, 40, y, 0, 0x80, 19, 21, "%s", text);
  else
    moji_print_centred(g_TextSystem, 255, y, 0, 0x80, 19, 21, "%s", text);
}

// The eight rows of the item frame around the announced item's picture.
constexpr LayoutRow kItemFrame[8] = {
    {1, 0, 0xFFF7, 171, 108, 0, 0, 8, 8, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 179, 108, 8, 0, 152, 8, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 331, 108, 16, 0, 8, 8, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 171, 116, 0, 8, 8, 152, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 331, 116, 16, 8, 8, 152, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 171, 268, 0, 16, 8, 8, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 179, 268, 8, 16, 152, 8, 8, 8, 0, 0},
    {1, 0, 0xFFF7, 331, 268, 16, 16, 8, 8, 8, 8, 0, 0},
};

// announce has already moved the index past the unlock on show, so bit 4 is drawn with
// announcement 5: message 5, and above 3, which means an item picture with its frame.
void draw_announcement(const ResultsRecord* r) {
  if (r->announcement > 3 && (r->new_unlocks & kItemBits)) {
    if (results_link().item_picture_draw)
      results_link().item_picture_draw(179, 116, 0xFFF6, 0x80808080);
    layout_draw_sprites(r->frame_texture, 8, kItemFrame, 0x80808080, 0xFFF7);
  }
  print_text(r->announcement, 380);
}

// Drawing also advances the line fade, through results_tally_draw.
void draw_tally_page(ResultsRecord* r) {
  results_tally_draw(r);
  print_text(7, 402);
}

void draw_rank_page(const ResultsRecord* r) {
  layout_draw_sprites20(r->texture, kResultsRowsB, g_ResultsRowsB, 0x80808080, 0);
  print_text(8, 402);
}

// Areas 0 and 6 are not released here; state 1 later looks up the frame texture in area 0. The
// resident top is set before the two buffers are allocated.
void set_up(ResultsRecord* r) {
  for (uint32_t area : {1u, 2u, 3u, 4u, 5u, 7u}) {
    vram_area_release(area);
    vram_area_reset(area);
  }
  if (results_link().resource_reset) results_link().resource_reset();
  sys_set_resident_top(kResidentTop);
  fade_in(0);
  vram_area_release(kResultsArea);
  vram_area_reset(kResultsArea);
  r->item_buffer = emu::to_addr(sys_resident_alloc(kItemBufferBytes));
  r->picture_buffer = emu::to_addr(sys_resident_alloc(kPictureBufferBytes));
  bg_clear();
  request_page(r, 0);
}

// One announcement of the index's new unlock, or none left.
void announce(ResultsRecord* r) {
  state_word_0() &= ~kItemShown;
  moji_msg_close(0);
  while (r->announcement < 6) {
    // The index moves on before the test, so the next call resumes after this unlock. With
    // new_unlocks 0x11 the first call takes bit 0, and the second skips to bit 4 and item 244 + 4
    // - 3 = 245. The costume bits 0x100 and 0x200 lie beyond the loop's end.
    const uint32_t i = r->announcement++;
    if (!(r->new_unlocks & (1u << i))) continue;
    if (i >= 3) {
      r->item = uint16_t(kFirstItem + i - 3);
      state_word_0() |= kItemShown;
      // The previous picture is released before the next load starts, since both use item_buffer.
      if (results_link().item_picture_release) results_link().item_picture_release();
      if (results_link().item_picture_load_step)
        results_link().item_picture_load_step(r->item, r->item_buffer, 1, 0);
      // Item unlocks wait in state 13 for their picture before the fade-in; the others fade in at
      // once.
      r->state = 13;
    } else {
      fade_in(32);
      r->countdown = 64;
      r->state = 11;
    }
    return;
  }
  r->state = 12;
}

// The state stays at 12, so the caller must stop once this has returned true; another call would
// release everything again.
bool finish(ResultsRecord* r) {
  state_word_0() &= ~kItemShown;
  vram_area_release(kResultsArea);
  if ((r->new_unlocks & kItemBits) && results_link().item_picture_release)
    results_link().item_picture_release();
  return true;
}

// One call is one frame. States 0-4 load, show and fade out the tally page, 5-8 do the same for
// the rank page, and 9-13 handle the announcements, going round 10, 13 (items alone) and 11 for
// each unlock until 12 ends the screen.
bool step(ResultsRecord* r) {
  switch (r->state) {
    case 0:
      set_up(r);
      r->state = 1;
      return false;
    case 1:
      // Textures are looked up after the loader is idle, as the page's file has been requested
      // just before.
      if (!loader_idle()) return false;
      r->texture = emu::to_addr(vram_find_texture(kResultsArea, kResultsTexture));
      r->frame_texture = emu::to_addr(vram_find_texture(kFrameArea, kFrameTexture));
      bg_select(r->picture_buffer, 0, 512, 448);
      r->countdown = 45;
      fade_in(45);
      r->state = 2;
      return false;
    case 2:
      if (count(r)) r->state = 3;
      return false;
    case 3:
      draw_tally_page(r);
      // Buttons count once the fifth line has reached full alpha, so the fade-in cannot be
      // skipped.
      if (r->current_line >= 5 && (pressed() & (kConfirm | kStart))) {
        r->countdown = 32;
        fade_out(32);
        r->state = 4;
      }
      return false;
    case 4:
      // The page is still drawn during the fade-out; the background goes off and the second file
      // is requested after the countdown.
      if (!count(r)) {
        draw_tally_page(r);
        return false;
      }
      bg_disable();
      bg_clear();
      request_page(r, 1);
      r->state = 5;
      return false;
    case 5:
      if (!loader_idle()) return false;
      bg_select(r->picture_buffer, 0, 512, 448);
      r->countdown = 32;
      fade_in(32);
      svld_sound(0x1006080F);
      r->state = 6;
      return false;
    case 6:
      draw_rank_page(r);
      if (count(r)) r->state = 7;
      return false;
    case 7:
      draw_rank_page(r);
      if (pressed() & (kConfirm | kStart)) {
        r->countdown = 32;
        fade_out(32);
        r->state = 8;
      }
      return false;
    case 8:
      if (!count(r)) {
        draw_rank_page(r);
        return false;
      }
      bg_disable();
      r->state = 9;
      return false;
    case 9:
      // A zero countdown makes the fall-through call announce at once, without first drawing an
      // announcement numbered 0.
      r->countdown = 0;
      r->announcement = 0;
      r->state = 10;
      [[fallthrough]];
    case 10:
      // On later visits the old announcement keeps being drawn while it fades out. Its index must
      // not change before the countdown ends, or the text would switch mid-fade.
      if (!count(r)) {
        draw_announcement(r);
        return false;
      }
      announce(r);
      return false;
    case 11:
      draw_announcement(r);
      // Input is ignored for the first 64 frames of an announcement.
      if (!count(r)) return false;
      if (pressed() & (kConfirm | kCancel | kStart)) {
        r->countdown = 32;
        fade_out(32);
        // An index of 6 means bit 5 has been handled, so nothing is left to search. Otherwise
        // state 10 looks further, and if it finds nothing, state 12 starts with a zero countdown
        // and finishes without drawing.
        r->state = r->announcement >= 6 ? 12 : 10;
      }
      return false;
    case 12:
      if (!count(r)) {
        draw_announcement(r);
        return false;
      }
      return finish(r);
    case 13:
      // A non-zero result keeps waiting in this state; without a load hook the announcement
      // appears straight away.
      if (results_link().item_picture_load_step &&
          results_link().item_picture_load_step(r->item, r->item_buffer, 0, 0) != 0)
        return false;
      fade_in(32);
      r->countdown = 64;
      r->state = 11;
      return false;
    default:
      return true;
  }
}

}  // namespace

int32_t results_screen(ResultsRecord* r) { return step(r) ? 1 : 0; }

void results_tally() { results_tally(&g_Results); }
int32_t results_screen() { return results_screen(&g_Results); }
