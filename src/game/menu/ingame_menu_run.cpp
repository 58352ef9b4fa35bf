// The in-game menu's run: the preparation when a caller opens it, and the eleven run steps
// from covering the frozen picture to handing the changes to the player and giving back what
// the menu took.
#include <cstring>

#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"
#include "game/menu/text_system.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "game/stage/background.h"

// Drives the menu as a state machine over m.step, one step function per call of ingame_menu, which
// returns 1 while running and 0 at the end. ingame_menu_open_item must prepare the record first,
// since the steps read its open kind, page and selections. Steps 0-3 take resources and save the
// system flags, camera and effect switches; step 5 runs the pages; steps 6-10 apply the selections
// and give things back. Waiting is done by returning without changing m.step, so code ahead of a
// wait can run many times.
uint32_t g_ModeItemBlinkColour = kModeBlinkReset;
int32_t g_PowerUpStages = 0, g_PowerUpRow = 0;
uint32_t g_ModeGaugeColours[kModeGaugeRows];
ScreenEffectModule* g_IngameAddedModule = nullptr;
// Bit i belongs to the i-th module listed, which is why both module arrays hold 16.
uint16_t g_IngameModuleEnables = 0;
ScreenEffectModule* g_IngameModules[16];
ScreenEffectModule* g_IngameModulesAgain[16];

namespace {

constexpr uint32_t kWindowFlags = 0x8000000;

// State word A and the system flag word.
constexpr uint32_t kSAMenuRuns = 0x8000000, kSASpecialStage = 0x1000;
constexpr uint32_t kSysFloorMap = 0x1, kSysMenuUp = 0x40000000;
constexpr uint32_t kSysArea7A = 0x400000, kSysArea7B = 0x800000, kSysArea7C = 0x4000000;
constexpr uint32_t kInputFrozen = 0x40000000, kFadeCountersStop = 0x80000000;

constexpr uint32_t kMenuTextureArea = 7, kMenuTextureSet = 270;
constexpr int32_t kMenuFile = 803;
constexpr int32_t kCoverFrames = 8, kFadeFrames = 16;
constexpr uint8_t kOpenWait = 20, kOpenAnimation = 32, kCloseCount = 18, kReopenDelay = 3;
constexpr uint32_t kSoundOpen = 0x400030f, kSoundClose = 0x500030f;
constexpr uint32_t kStopSound = 0xd00030f, kStopTag = 0x88888888;

// The post-effect module the menu adds: edge detection, above the others.
constexpr int32_t kModuleBase = 1, kModuleEdgeDetect = 2, kModuleByCode = 1;
constexpr uint8_t kEdgePass = 14;
constexpr uint32_t kEdgeWordsAt = 16, kEdgeByteAt = 40;
constexpr uint32_t kEdgeWords[4] = {1, 1, 0x80101030, 1};
constexpr uint8_t kEdgeByte = 128;

enum OpenKind : uint8_t { kOpenNormal, kOpenDocument, kOpenMap };
constexpr uint8_t kPreviewDocument = 5, kPreviewMap = 6;

// Saves every enable switch before turning modules off; base modules stay on. The edge module is
// added after the listing, so it has no bit in the saved word.
void modules_quiet() {
  const int32_t n = screfc_list_modules(g_IngameModules);
  g_IngameModuleEnables = 0;
  for (int32_t i = 0; i < n && i < 16; ++i) {
    ScreenEffectModule* p = g_IngameModules[i];
    if (p->enable) g_IngameModuleEnables = uint16_t(g_IngameModuleEnables | (1u << i));
    if (p->kind != kModuleBase) p->enable = 0;
  }
  ScreenEffectModule* edge = screfc_add_module(kModuleEdgeDetect, kModuleByCode);
  g_IngameAddedModule = edge;
  // Without the extra module the menu still runs, and modules_restore skips the removal.
  if (!edge) return;
  // Drawn with the glares, over the picture the menu freezes.
  edge->pass = kEdgePass;
  std::memcpy(edge->bytes() + kEdgeWordsAt, kEdgeWords, sizeof kEdgeWords);
  edge->bytes()[kEdgeByteAt] = kEdgeByte;
}

// Removes the added module first so the second listing lines up with the first: a saved word of
// 0x0005 enables modules 0 and 2 and disables the rest. This relies on the module order staying
// the same while the menu is up.
void modules_restore() {
  if (g_IngameAddedModule) screfc_remove_module(g_IngameAddedModule);
  g_IngameAddedModule = nullptr;
  const int32_t n = screfc_list_modules(g_IngameModulesAgain);
  for (int32_t i = 0; i < n && i < 16; ++i)
    g_IngameModulesAgain[i]->enable = uint8_t((g_IngameModuleEnables >> i) & 1);
}

// Steps 0-3: cover the picture, take the arena and texture area 7, load the menu's file, freeze
// the screen's effects.
int32_t step_cover(IngameMenu& m) {
  // Taken before later steps alter the word, because step_end writes it back whole.
  m.saved_system_flags = state_word_0();
  fade_hold_black(kCoverFrames);
  // Not counted down until step 3, so steps 1 and 2 do not use up the wait.
  m.counter = kOpenWait;
  m.step = 1;
  return 1;
}

int32_t step_take(IngameMenu& m) {
  fade_release_black();
  m.arena_base = emu::to_addr(sys_arena_reserved());
  // Without an arena the step stays at 1 and tries again on the next call.
  if (m.arena_base == 0) return 1;
  loader_prefetch_area_drop(g_SysBlocks.prefetch_area);
  loader_prefetch_disable();
  ingame_menu_world().weapon_store();
  pad_act_init(0);
  screfc_shake_stop();
  // One of three area 7 state bits is set at a time here: 7B while the menu owns the area, then 7C
  // once step_release_area7 hands it back.
  state_word_0() = (state_word_0() & ~(kSysArea7C | kSysArea7A)) | kSysArea7B;
  vram_area_release(kMenuTextureArea);
  vram_area_reset(kMenuTextureArea);
  m.shown_item = 0;
  m.step = 2;
  return 1;
}

int32_t step_load(IngameMenu& m) {
  // Prefetching was disabled in the step before; a prefetch still in progress must finish before
  // the menu's file is requested.
  if (loader_prefetch_busy()) return 1;
  ingame_sound(kSoundClose);
  ingame_menu_world().request_area5(kMenuFile);
  m.step = 3;
  return 1;
}

int32_t step_freeze_screen(IngameMenu& m) {
  if (m.counter) --m.counter;
  // Both conditions must hold: the open wait has run out and the file has loaded. The texture
  // lookup below comes after this point.
  if (m.counter || loader_busy()) return 1;
  state_word_0() |= kSysMenuUp;
  se_pause_control(0);
  moji_msg_close(0);
  ingame_sound(kSoundOpen);
  // Kept so that step_end can put the camera back as it was.
  m.saved_camera = *cam_game_camera();
  state_word_0() = (state_word_0() & ~kSysFloorMap) | kSysMenuUp;
  hud_bind_textures();
  modules_quiet();
  g_System.screen_hold = 0;
  ingame_menu_layout_reset();
  m.counter = kOpenAnimation;
  m.menu_texture = vram_find_texture(kMenuTextureArea, kMenuTextureSet);
  ingame_menu_world().fade_in(kFadeFrames);
  // A document or map opening skips step 4, which would replace the page set by
  // ingame_menu_open_item with the top page.
  if (m.open_kind == kOpenNormal) {
    m.step = 4;
  } else {
    m.counter = 0;
    m.step = 5;
  }
  return 1;
}

// Steps 4-5: the opening animation, then the pages.
int32_t step_opening(IngameMenu& m) {
  // The countdown stands still while the stop bit is set, yet the menu keeps being drawn.
  if (!(state_word_b() & kFadeCountersStop) && m.counter) --m.counter;
  ingame_menu_draw();
  if (m.counter) return 1;
  pause_source_clear(kPauseM, kInputFrozen);
  m.page = kPageTop;
  m.view = 1;
  m.step = 5;
  return 1;
}

int32_t step_pages() {
  hud_weapon_preview_off();
  ingame_menu_input();
  ingame_menu_draw();
  return 1;
}

// Steps 6-10: fade out, hand over the changes, give back the arena, texture area 7, the
// prefetch area, the sound effects, the modules and the camera.
int32_t step_fade_out(IngameMenu& m) {
  ingame_menu_draw();
  m.counter = kCloseCount;
  ingame_menu_world().fade_out(kFadeFrames);
  m.step = 7;
  return 1;
}

// Sends a request only for a selection that differs from the player's current state, so closing
// the menu unchanged triggers nothing.
void apply_changes(const IngameMenu& m) {
  const IngameMenuWorld& w = ingame_menu_world();
  if (m.weapon != w.current_weapon()) w.weapon_change_request(m.weapon, 16);
  if (m.equipment != w.equip_item_id()) w.equip_select(m.equipment);
  if (m.mode_item != w.mode_byte()) pl_mode_byte_set(m.mode_item);
}

// From 18, the first 15 calls draw the menu, which with the draw in step 6 makes 16, the length of
// the fade. The next two close the message, hide the picture and stop a running load; the last
// applies the changes.
int32_t step_hand_over(IngameMenu& m) {
  if (m.counter) --m.counter;
  if (m.counter > 2) {
    ingame_menu_draw();
  } else if (m.counter > 0) {
    moji_msg_close(0);
    ingame_menu_world().item_picture_hide();
    if (loader_busy()) loader_close_current();
  } else {
    apply_changes(m);
    m.step = 8;
  }
  return 1;
}

int32_t step_release_arena(IngameMenu& m) {
  // Waits for the loader so that no load is in progress when the arena is given back.
  if (loader_busy()) return 1;
  state_word_0() &= ~(kSysArea7B | kSysArea7A);
  bg_disable();
  sys_arena_release();
  m.step = 9;
  return 1;
}

int32_t step_release_area7(IngameMenu& m) {
  // The release asked for in step 8 may not show at once, so this polls until the arena is
  // reported gone before freeing the texture area and turning prefetching on again.
  if (sys_arena_reserved() != nullptr) return 1;
  ingame_menu_world().item_picture_release();
  state_word_0() = (state_word_0() & ~kSysArea7A) | kSysArea7C;
  vram_area_release(kMenuTextureArea);
  loader_prefetch_area_reset(g_SysBlocks.prefetch_area);
  loader_prefetch_enable();
  m.step = 10;
  return 1;
}

int32_t step_end(IngameMenu& m) {
  if (loader_busy()) return 1;
  const IngameMenuWorld& w = ingame_menu_world();
  if (!(m.flags & kMenuEffectsStayPaused)) se_pause_control(1);
  se_stop(kStopSound, int32_t(kStopTag));
  w.reopen_delay_set(kReopenDelay);
  // Must follow the menu's drawing steps, as it removes the edge module they are shown with and
  // switches the saved effects back on.
  modules_restore();
  hud_init();
  moji_pop_message_bank();
  // Restoring the whole word undoes the area 7 and floor map changes together. The menu-up bit is
  // cleared afterwards, so it ends clear even if it was set in the saved copy.
  state_word_0() = m.saved_system_flags;
  *cam_game_camera() = m.saved_camera;
  state_word_a() &= ~kSAMenuRuns;
  state_word_0() &= ~kSysMenuUp;
  w.fade_in(kFadeFrames);
  w.end_mode();
  // The 0 tells the caller that the menu is finished.
  return 0;
}

}  // namespace

void ingame_sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }

// A name_kind of 0 means the text has no item name to insert, so no lookup is made.
int32_t ingame_message(int32_t n, int32_t name_kind) {
  const int32_t name = name_kind ? ingame_menu_world().item_name_text_id(name_kind) : 0;
  return moji_msg_open_bank2(n, kWindowFlags, name, 0);
}

// Requests the message on each call and reads the choice at once; callers repeat it until the
// result is no longer kChoiceNone.
int32_t ingame_ask(int32_t n, int32_t name_kind) {
  ingame_message(n, name_kind);
  return moji_msg_choice_now();
}

// The order matters: the character comes first because the upgrade levels and lists depend on it,
// and the weapon and equipment come before the lists because the cursors are placed on them.
// Setting m.step to 0 makes the next ingame_menu call start from the beginning.
void ingame_menu_reset() {
  IngameMenu& m = g_IngameMenu;
  const IngameMenuWorld& w = ingame_menu_world();
  m.saved_system_flags = 0;
  m.viewer_texture = nullptr;
  m.view = m.step = m.sub_step = m.reserved0 = 0;
  m.flags = 0;
  const int32_t type = w.player_type();
  // Types 1, 2 and 3 use their own number as the character; every other type, such as 0 or 4,
  // plays as character 0.
  if (type == 1) {
    m.flags = kMenuNoSecondEquipment;
    m.character = 1;
  } else if (type == 2 || type == 3) {
    m.flags = kMenuNoSecondEquipment | kMenuNoSecondDocuments;
    m.character = uint8_t(type);
  } else {
    m.character = 0;
  }
  ingame_menu_upgrade_levels(m);
  m.weapon = uint8_t(w.current_weapon());
  m.reserved1 = 0;
  // Types 0, 1, 2 and 4 keep their mode item unless the special stage bit is set; otherwise the
  // menu starts with none selected.
  const bool no_mode = (state_word_a() & kSASpecialStage) || type == 3 || type > 4;
  m.mode_item = no_mode ? 0 : w.mode_byte();
  m.equipment = w.equip_item_id();
  m.layout_variant = m.character == 1 || m.character == 2 ? 1 : 0;
  m.open_kind = 0;
  m.item = 0;
  m.page = m.preview = m.counter = m.right_list = 0;
  m.top_cursor = m.top_previous = m.top_blink = m.page_blink = m.map_blink = 0;
  m.shown_item = m.shown_item_last = -1;
  m.arena_base = 0;
  m.document_side = 0;
  ingame_menu_build_lists();
  w.item_picture_release();
}

// The reset comes first because it clears the page, view and open kind that the branches then fill
// in. A kind that is neither document nor map keeps the normal opening. The running bit set here
// is cleared by step_end.
void ingame_menu_open_item(int32_t kind, int32_t item) {
  IngameMenu& m = g_IngameMenu;
  state_word_a() |= kSAMenuRuns;
  ingame_menu_reset();
  if (kind == kOpenDocument) {
    m.open_kind = kOpenDocument;
    m.page = kPageDocViewer | kPageNoStart;
    m.sub_step = 0;
    m.page_blink = 0;
    m.item = uint16_t(item);
    // Opening a document directly counts as reading it, so its mark goes before the viewer
    // appears.
    doc_unread_clear(item);
    m.preview = kPreviewDocument;
    m.counter = 0;
    m.view = 1;
  } else if (kind == kOpenMap) {
    m.open_kind = kOpenMap;
    m.page = kPageMapView | kPageNoStart;
    m.sub_step = 0;
    m.page_blink = m.map_blink = 0;
    m.counter = 0;
    m.item = uint16_t(item);
    m.preview = kPreviewMap;
    m.view = 1;
  }
}

int32_t ingame_menu() {
  IngameMenu& m = g_IngameMenu;
  switch (m.step) {
    case 0:
      return step_cover(m);
    case 1:
      return step_take(m);
    case 2:
      return step_load(m);
    case 3:
      return step_freeze_screen(m);
    case 4:
      return step_opening(m);
    case 5:
      return step_pages();
    case 6:
      return step_fade_out(m);
    case 7:
      return step_hand_over(m);
    case 8:
      return step_release_arena(m);
    case 9:
      return step_release_area7(m);
    // Takes step 10, set by step_release_area7, and would also take any higher value.
    default:
      return step_end(m);
  }
}
