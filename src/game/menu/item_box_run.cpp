// The item box screen's record and run: its reset and the storable-items list, the fixed camera,
// and the nine run steps from covering the frozen picture to giving back what the screen took.
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/ingame_menu_draw.h"
#include "game/menu/item_box.h"
#include "game/menu/menu_services.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"

// Runs the item box as a state machine kept in g_ListScreen. After list_screen_init has reset the
// record, each call of list_screen runs the one function that step selects, and that function
// moves step on when its counter or loader conditions hold. The opening steps take the arena,
// texture area, flag word and camera, and step_close and step_end give them back in turn.
// list_screen_collect rebuilds the list from the character's items.
ListScreen g_ListScreen;

namespace {

constexpr const char* kModule = "item_box";

ItemBoxWorld g_world;

constexpr uint32_t kSeedB = 0xa24f8f04;
constexpr int32_t kFirstKind = 352, kEndKind = 512;
constexpr uint32_t kStorable = 0x800, kUsedUp = 0x4000;
constexpr uint32_t kTextureArea = 7, kTextureSet = 270;
constexpr int32_t kFile = 920;
constexpr uint32_t kSysA = 0x400000, kSysB = 0x800000, kSysC = 0x4000000, kSysMenuUp = 0x40000000;
// The bits belong to different words: counting() tests kStandStill in state_word_b, while the
// other two are cleared from the pause source kPauseM.
constexpr uint32_t kStandStill = 0x80000000, kInputFrozen = 0x40000000, kModeHold = 0x1000000;
constexpr uint32_t kDirections = kGameUp | kGameDown | kGameLeft | kGameRight;
constexpr uint32_t kSoundOpen = 0x400030f, kSoundClose = 0x500030f;

void sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }

bool counting() { return !(state_word_b() & kStandStill); }

void draw_all() {
  list_screen_texts();
  list_screen_draw();
}

int32_t step_cover(ListScreen& s) {
  // The snapshot has to precede step_take, which changes bits of this word; step_end writes it
  // back whole, less kSysMenuUp.
  s.saved_flags = state_word_0();
  fade_hold_black(16);
  // Steps 1 and 2 leave the counter alone, so step_open counts these 24 off and goes on at its
  // 24th call at the earliest.
  s.counter = 24;
  s.step = 1;
  return kListWait;
}

int32_t step_take(ListScreen& s) {
  fade_release_black();
  s.arena_base = emu::to_addr(sys_arena_reserved());
  // Without an arena the step stays 1, so the next call tries again before the flags and texture
  // area below are touched.
  if (!s.arena_base) return 0;
  loader_prefetch_disable();
  sound(kSoundClose);
  state_word_0() = (state_word_0() & ~(kSysC | kSysA)) | kSysB;
  vram_area_release(kTextureArea);
  vram_area_reset(kTextureArea);
  // 0 differs from the -1 that list_screen_reset puts in picture_kind, so step_run's comparison
  // starts out unequal.
  s.shown_kind = 0;
  pad_act_init(0);
  s.step = 2;
  return 0;
}

int32_t step_load(ListScreen& s) {
  if (loader_prefetch_busy()) return 0;
  ingame_menu_world().request_area5(kFile);
  s.step = 3;
  return 0;
}

int32_t step_open(ListScreen& s) {
  if (s.counter) --s.counter;
  if (s.counter || loader_busy()) return 0;
  se_pause_control(0);
  sound(kSoundOpen);
  state_word_0() |= kSysMenuUp;
  screfc_shake_stop();
  list_screen_camera(0);
  s.counter = 32;
  ingame_menu_world().fade_in(0);
  ingame_menu_world().fade_in(32);
  g_System.screen_hold = 0;
  s.texture = vram_find_texture(kTextureArea, kTextureSet);
  s.step = 4;
  return 0;
}

int32_t step_fade_in(ListScreen& s) {
  if (counting() && s.counter) --s.counter;
  if (s.counter == 0) {
    pause_source_clear(kPauseM, kInputFrozen);
    s.input_state = 1;
    s.header_off = 0;
    s.lists_on = 0;
    s.step = 5;
  }
  draw_all();
  return 0;
}

int32_t step_run(ListScreen& s) {
  int32_t request = 0;
  // A new picture is requested only while no direction is held, so scrolling past several kinds
  // asks for the last one alone. Until then picture_kind keeps its old value and the load step
  // below runs with request 0.
  if (s.shown_kind != s.picture_kind && !(g_Pad.views[0].game_held & kDirections)) {
    request = 1;
    s.picture_kind = s.shown_kind;
  }
  menu_draw_world().item_picture_load_step(s.shown_kind, s.arena_base, request, 0);
  list_screen_input();
  draw_all();
  return 0;
}

int32_t step_fade_out(ListScreen& s) {
  // A load still running is closed here, before step_close releases the arena whose address
  // step_run handed to the picture loading.
  if (loader_busy()) {
    ingame_menu_world().item_picture_hide();
    loader_close_current();
  }
  draw_all();
  // step_close counts this down: 17 to 3 draw, which with the draw above makes 16 for the fade's
  // 16; 2 and 1 hide the picture, and 0 releases the arena.
  s.counter = 18;
  ingame_menu_world().fade_out(16);
  s.step = 7;
  return 0;
}

int32_t step_close(ListScreen& s) {
  if (counting() && s.counter) --s.counter;
  if (s.counter > 2) {
    draw_all();
  } else if (s.counter > 0) {
    ingame_menu_world().item_picture_hide();
  } else {
    state_word_0() &= ~(kSysB | kSysA);
    sys_arena_release();
    loader_prefetch_enable();
    s.step = 8;
  }
  return 0;
}

int32_t step_end(ListScreen& s) {
  // The step stays 8 and answers 0 until the arena is gone and prefetching is idle.
  if (sys_arena_reserved() != nullptr || loader_prefetch_busy()) return 0;
  se_pause_control(1);
  ingame_menu_world().item_picture_release();
  vram_area_release(kTextureArea);
  state_word_0() = s.saved_flags & ~kSysMenuUp;
  list_screen_camera(1);
  pause_source_clear(kPauseM, kModeHold);
  // Cancelling gives the boxed items back to the character. Each slot is emptied as it is
  // returned, so another call would add nothing twice.
  if (s.result == kListCancelled)
    for (ItemBoxSlot& b : s.box_slots) {
      if (b.kind) g_world.item_add(s.character, b.kind, b.count);
      b = ItemBoxSlot{0, 0, 255};
    }
  return s.result;
}

}  // namespace

void item_box_world_install(const ItemBoxWorld& world) { g_world = world; }
const ItemBoxWorld& item_box_world() { return g_world; }

void list_screen_collect() {
  ListScreen& s = g_ListScreen;
  const IngameMenuWorld& w = ingame_menu_world();
  int32_t n = 0;
  bool over = false;
  for (int32_t kind = kFirstKind; kind < kEndKind; ++kind) {
    const uint32_t flags = uint32_t(w.item_flags(kind));
    const uint16_t entry = w.entry_kind(kind);
    if (!(flags & kStorable) || (flags & kUsedUp) || entry == 0 ||
        w.item_get(kind, s.character) == 0)
      continue;
    // The list keeps the first 80 in kind order.
    if (n == kItemBoxListCapacity) {
      // Reached only by an 81st item that passed the filters; exactly 80 leave no report.
      over = true;
      break;
    }
    s.list[n++] = entry;
  }
  if (over) DbgReportOnce(kModule, __LINE__);
  for (int32_t i = n; i < kItemBoxListCapacity; ++i) s.list[i] = 0;
  // An empty list still counts 1, with 0 in its first entry, so list_screen_keep_in_range can take
  // n - 1 without going below 0.
  s.list_cursor.count = int8_t(n > 0 ? n : 1);
  // Close up the box in one pass.
  int32_t used = 0;
  // Each empty slot takes its right neighbour and passes the gap along: A, empty, B, C becomes A,
  // B, C, empty.
  for (int32_t i = 0; i < kItemBoxSlots; ++i) {
    ItemBoxSlot& b = s.box_slots[i];
    if (b.kind == 0 && i < kItemBoxSlots - 1) {
      b = s.box_slots[i + 1];
      s.box_slots[i + 1] = ItemBoxSlot{0, 0, 255};
    }
    if (b.kind) ++used;
  }
  s.box_cursor.count = int8_t(used > 0 ? used : 1);
  s.box_cursor.top = 0;
}

void list_screen_reset() {
  ListScreen& s = g_ListScreen;
  s.menu_choice = 0;
  s.step = s.counter = 0;
  s.input_state = s.header_off = s.lists_on = 0;
  s.result = 0;
  s.shown_kind = s.picture_kind = -1;
  s.arena_base = 0;
  ingame_menu_world().item_picture_release();
  s.character = ingame_menu_world().player_type() == 1 ? 1 : 0;
  s.other_character = uint8_t(1 - s.character);
  const uint8_t lang = g_System.language_code;
  s.glyph_w = lang >= 2 && lang <= 7 ? 16 : 20;
  s.glyph_h = 20;
  s.list_cursor = ListScreenCursor{};
  s.box_cursor = ListScreenCursor{};
  for (ItemBoxSlot& b : s.box_slots) b = ItemBoxSlot{0, 0, 255};
  // Needs the character and the emptied slots set above, and leaves the count that count_at_choice
  // copies.
  list_screen_collect();
  s.box_cursor.count = 1;
  s.count_at_choice = s.list_cursor.count;
  s.menu_colour = kItemBoxBright;
  s.list_colour = s.box_colour = kItemBoxDim;
}

void list_screen_init() {
  ListScreen& s = g_ListScreen;
  list_screen_reset();
  list_screen_layout_reset();
  s.list_cursor.top = int8_t(s.list_cursor.index > 8 ? s.list_cursor.index - 8 : 0);
  s.list_cursor.row = int8_t(s.list_cursor.index - s.list_cursor.top);
  g_System.fast_random[1] = kSeedB;
}

// A step change takes effect on the next call. step_cover answers kListWait, steps 1 to 7 answer
// 0, and step_end answers the result once its waits are over.
int32_t list_screen() {
  ListScreen& s = g_ListScreen;
  switch (s.step) {
    case 0:
      return step_cover(s);
    case 1:
      return step_take(s);
    case 2:
      return step_load(s);
    case 3:
      return step_open(s);
    case 4:
      return step_fade_in(s);
    case 5:
      return step_run(s);
    case 6:
      return step_fade_out(s);
    case 7:
      return step_close(s);
    default:
      return step_end(s);
  }
}

// Zero saves the game camera before overwriting it, so that call must come first; step_open makes
// it and step_end restores.
void list_screen_camera(int32_t restore) {
  ListScreen& s = g_ListScreen;
  Camera* c = cam_game_camera();
  if (restore) {
    *c = s.saved_camera;
    return;
  }
  s.saved_camera = *c;
  c->eye = Vec4{2880, 5000, 4760, 1};
  c->target = Vec4{2880, 4000, 4760, 1};
  c->pitch = 3072;
  c->yaw = 4096 & 0xffff;
  c->roll = 0;
  c->focal_length = 400;
  g_world.cam_set_mode(c, 3);
}

// Keeps index equal to top + row. With 9 visible, index 5 gives top 0 and row 5, and index 12
// gives top 4 and row 8, the last row.
void list_view_fit(ListScreenCursor* c, int32_t visible) {
  if (c->index < visible) {
    c->top = 0;
    c->row = c->index;
  } else {
    c->top = int8_t(c->index - visible + 1);
    c->row = int8_t(visible - 1);
  }
}

void list_screen_back_to_menu(int32_t chosen) {
  ListScreen& s = g_ListScreen;
  s.input_state = 1;
  s.header_off = 0;
  s.lists_on = 0;
  s.pulse_phase = 0;
  s.menu_colour = kItemBoxBright;
  s.list_colour = s.box_colour = kItemBoxDim;
  list_screen_rows_v(31);
  list_screen_titles(-1);
  s.menu_choice = uint8_t(chosen);
  list_screen_buttons(chosen);
}

void list_screen_keep_in_range(bool take_back) {
  ListScreen& s = g_ListScreen;
  ListScreenCursor& c = s.list_cursor;
  const int32_t c0 = s.count_at_choice, n = c.count;
  // The list shrank while its view stood at the end: from 12 entries to 11, top 3 and index 11
  // become 2 and 10, so the nine rows stay filled.
  if (!take_back && n != c0 && c0 > 9 && c.top + 9 == c0) {
    --c.top;
    --c.index;
  } else if (take_back && n != c0 && n > 8 && c.row + c.top + 8 > n) {
    --c.top;
    --c.index;
  }
  if (c.index < 0) {
    c.index = c.row = c.top = 0;
  } else if (c.top < 0) {
    c.top = 0;
  }
  if (c.index >= n) {
    c.index = int8_t(n - 1);
    list_view_fit(&c, 9);
  } else if (c.row > 8) {
    c.row = 8;
  }
  list_screen_place_cursor(1, c.row);
}
