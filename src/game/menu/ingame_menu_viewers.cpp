// The in-game menu's documents and maps pages and their two viewers: the fades around them, the
// picture load into the background and the document's scroll.
#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "game/loader/loader.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/menu_services.h"
#include "game/stage/background.h"

namespace {

// Runs the documents and maps list pages and the picture viewers they lead to, one step per frame.
// Confirm on a list stores the item and starts a fade-out; the viewer then requests the picture,
// waits for the loader, fades it in, takes input in sub-step 3 and fades back to its list. The two
// viewers share sub-steps 2, 4 and 5 and keep 0, 1 and 3 of their own. The state lives in the
// IngameMenu passed in: sub_step picks the work and counter times the fades, so a page should run
// once a frame.
constexpr const char* kModule = "ingame_menu_viewers";

constexpr uint32_t kSoundBack = 0x100030f, kSoundDecide = 0x200030f, kSoundRefused = 0x300030f,
                   kSoundOpen = 0x400030f, kSoundClose = 0x500030f, kSoundPage = 0x1600030f;
constexpr uint8_t kFade = 16;
constexpr uint32_t kViewerArea = 7, kViewerSet = 0x1010e, kExtraArea = 0, kExtraTexture = 0x11;
constexpr int32_t kPictureWidth = 512, kPictureHeight = 448;
constexpr uint32_t kInputFrozen = 0x40000000;
// Set in the item when the map list opens a map, so entry 5 is stored as 0x8005; the bit is still
// there when the viewer looks the picture up.
constexpr uint16_t kMapFromList = 0x8000;
constexpr uint8_t kPreviewDocuments = 3, kPreviewMaps = 4, kPreviewDocument = 5, kPreviewMap = 6;
constexpr uint8_t kOpenDocument = 1, kOpenMap = 2;

// Raw pad bits of the viewer: close, scroll up, down, left and right.
constexpr uint32_t kRawClose = 0xe000, kRawUp = 0x20010, kRawDown = 0x80040, kRawLeft = 0x100080,
                   kRawRight = 0x40020;
// The low four bits mark a direction that scrolled this frame, the high four a direction with room
// left. Together they fill the low byte of the menu's flags.
constexpr uint8_t kArrowUp = 0x1, kArrowDown = 0x2, kArrowLeft = 0x4, kArrowRight = 0x8,
                  kShowUp = 0x10, kShowDown = 0x20, kShowLeft = 0x40, kShowRight = 0x80;
constexpr int32_t kScrollStep = 4;

// Counts the counter down; true on the frame it is (or already was) 0.
bool counted_out(IngameMenu& m) {
  // The test keeps a counter already at 0 from going below it. After fade sets 16, the sixteenth
  // call returns true.
  if (m.counter) --m.counter;
  return m.counter == 0;
}

// The counter gets the same length as the fade, so every step that waits on counted_out goes on
// when the fade's 16 frames are over.
void fade(IngameMenu& m, bool out) {
  m.counter = kFade;
  const IngameMenuWorld& w = ingame_menu_world();
  out ? w.fade_out(kFade) : w.fade_in(kFade);
}

// Opening a viewer from its list: the sounds, the item, a fade-out.
void open_viewer(IngameMenu& m, uint8_t page, uint16_t item) {
  ingame_sound(kSoundDecide);
  ingame_sound(kSoundClose);
  m.sub_step = 0;
  // The extra bit stays on the page through loading and fade-in; sub-step 2 drops it by storing
  // the plain page.
  m.page = page | kPageNoStart;
  m.page_blink = 0;
  m.item = item;
  fade(m, true);
}

// The background is cleared first, so the former picture does not stay up during the load. A
// negative file requests nothing, and sub-step 1 then waits only for an idle loader.
void request_picture(int32_t file) {
  bg_clear();
  if (file >= 0) ingame_menu_world().request_replace(file);
}

// Call it only when the loader is idle, because the background is taken straight from the area the
// picture is loaded into.
void show_picture(IngameMenu& m) {
  bg_select(ingame_menu_world().area5_base(), 0, kPictureWidth, kPictureHeight);
  m.viewer_texture = vram_find_texture(kViewerArea, kViewerSet);
}

void hide_picture(IngameMenu& m) {
  // There may be no texture to release. Clearing the pointer afterwards keeps a second call from
  // unregistering the set twice.
  if (m.viewer_texture) vram_unregister_set(m.viewer_texture);
  m.viewer_texture = nullptr;
  bg_disable();
}

// What tells the two viewers apart.
struct Viewer {
  uint8_t page, list_page, open_kind, preview, back_preview;
};
constexpr Viewer kDocViewer{kPageDocViewer, kPageDocuments, kOpenDocument, kPreviewDocument,
                            kPreviewDocuments};
constexpr Viewer kMapViewer{kPageMapView, kPageMaps, kOpenMap, kPreviewMap, kPreviewMaps};

// Sub-step 0's end: the picture asked for (a kind outside its table, opened directly on it,
// has none).
void viewer_request(IngameMenu& m, bool covered, int32_t file) {
  m.sub_step = 1;
  m.viewer_texture = nullptr;
  // An uncovered kind is only reported; the step has already moved on, so the viewer cannot hang
  // here.
  if (!covered) DbgReportOnce(kModule, __LINE__);
  request_picture(file);
}

// Sub-step 1's end: the loaded picture shown and faded in.
void viewer_shown(IngameMenu& m, const Viewer& v) {
  // The picture has to be in place before the fade-in below starts to uncover it.
  show_picture(m);
  m.sub_step = 2;
  m.preview = v.preview;
  ingame_sound(kSoundOpen);
  fade(m, false);
}

// Leaving sub-step 3: a viewer opened directly closes the menu, else it fades back to its list.
void viewer_leave(IngameMenu& m, const Viewer& v) {
  ingame_sound(kSoundBack);
  ingame_sound(kSoundClose);
  // A directly opened viewer has no list behind it, so it skips the fade-out and sub-steps 4 and
  // 5.
  if (m.open_kind == v.open_kind) return ingame_menu_close_quiet(m);
  m.sub_step = 4;
  m.page = v.page | kPageNoStart;
  fade(m, true);
}

// Sub-steps 2, 4 and 5, which both viewers share; false for the others.
bool viewer_common(IngameMenu& m, const Viewer& v) {
  switch (m.sub_step) {
    case 2:
      if (!counted_out(m)) return true;
      // Returning true after this means that sub-step 3 reads the pad on the next frame at the
      // earliest, with the fade-in finished.
      m.page = v.page;
      m.sub_step = 3;
      return true;
    case 4:
      if (!counted_out(m)) return true;
      // The picture goes only once the fade-out has run its length, so its removal is not seen.
      hide_picture(m);
      m.sub_step = 5;
      m.preview = v.back_preview;
      ingame_sound(kSoundOpen);
      fade(m, false);
      return true;
    case 5:
      if (!counted_out(m)) return true;
      m.page_blink = 0;
      // The sub-step is left at 5; open_viewer sets it back to 0 for the next picture.
      m.page = v.list_page;
      return true;
    default:
      return false;
  }
}

}  // namespace

void ingame_page_documents(IngameMenu& m) {
  m.page_blink = uint8_t((m.page_blink + 1) & 63);
  const PadInput& pad = g_Pad.views[0];
  const int32_t list = m.document_side ? kListNotes : kListDocuments;
  if (pad.game_pressed & kGameConfirm) {
    const int32_t e = ingame_entry(m, list);
    // Entry 0 means there is nothing under the cursor. Both cases refuse and leave the page as it
    // is, but only a real entry without a picture is reported.
    if (e == 0 || !doc_picture_covered(m.document_side, e)) {
      if (e != 0) DbgReportOnce(kModule, __LINE__);
      ingame_sound(kSoundRefused);
      return;
    }
    open_viewer(m, kPageDocViewer, uint16_t(e));
    // The unread mark goes only after the entry has been accepted, so a refused document stays
    // unread.
    doc_unread_clear(e);
  } else if (m.document_side == 0) {
    if (pad.game_pressed & (kGameCancel | kGameLeft)) {
      ingame_menu_to_top(m);
    } else if ((pad.game_repeat & kGameRight) && !(m.flags & kMenuNoSecondDocuments)) {
      ingame_sound(kSoundPage);
      m.cursors[kListDocuments][1] = m.cursors[kListDocuments][0];
      m.document_side = 1;
    } else {
      ingame_list_move(m, list);
    }
  } else if (pad.game_pressed & kGameCancel) {
    // Leaving from the second side also returns to the first one, so the page does not come back
    // on the notes.
    m.document_side = 0;
    ingame_menu_to_top(m);
  } else if (pad.game_repeat & kGameLeft) {
    ingame_sound(kSoundPage);
    m.cursors[kListNotes][1] = m.cursors[kListNotes][0];
    m.document_side = 0;
  } else {
    ingame_list_move(m, list);
  }
}

void ingame_page_maps(IngameMenu& m) {
  m.page_blink = uint8_t((m.page_blink + 1) & 63);
  const uint32_t pressed = g_Pad.views[0].game_pressed;
  if (pressed & kGameConfirm) {
    const int32_t e = ingame_entry(m, kListMaps);
    if (e == 0 || !map_picture_covered(e)) {
      if (e != 0) DbgReportOnce(kModule, __LINE__);
      ingame_sound(kSoundRefused);
      return;
    }
    m.map_blink = 0;
    open_viewer(m, kPageMapView, uint16_t(e | kMapFromList));
  } else if (pressed & (kGameCancel | kGameLeft)) {
    ingame_menu_to_top(m);
  } else {
    ingame_list_move(m, kListMaps);
  }
}

// Kind 2 scrolls vertically from 0 down to a limit that is not positive, kind 1 sideways from 0 up
// to its limit; another kind only clears the arrows. With kind 2 and a limit of -10, holding down
// gives -4, -8 and then -10, where the clamp leaves the down arrow unlit.
void ingame_doc_scroll(IngameMenu& m, const DocScrollRecord& r) {
  const PadInput& pad = g_Pad.views[0];
  uint16_t arrows = 0;
  if (r.kind == 2) {
    if ((pad.game_held & kGameUp) || (pad.buttons & kRawUp)) {
      m.scroll += kScrollStep;
      if (m.scroll > 0)
        m.scroll = 0;
      else
        arrows |= kArrowUp;
    }
    if ((pad.game_held & kGameDown) || (pad.buttons & kRawDown)) {
      m.scroll -= kScrollStep;
      if (m.scroll < r.limit)
        m.scroll = r.limit;
      else
        arrows |= kArrowDown;
    }
    arrows |= kShowUp | kShowDown;
    // Exact comparison is enough, because the clamps above stop the scroll precisely on 0 or on
    // the limit.
    if (m.scroll == 0) arrows &= ~kShowUp;
    if (m.scroll == r.limit) arrows &= ~kShowDown;
  } else if (r.kind == 1) {
    if ((pad.game_held & kGameLeft) || (pad.buttons & kRawLeft)) {
      m.scroll += kScrollStep;
      if (m.scroll > r.limit)
        m.scroll = r.limit;
      else
        arrows |= kArrowLeft;
    }
    if ((pad.game_held & kGameRight) || (pad.buttons & kRawRight)) {
      m.scroll -= kScrollStep;
      if (m.scroll < 0)
        m.scroll = 0;
      else
        arrows |= kArrowRight;
    }
    arrows |= kShowLeft | kShowRight;
    if (m.scroll == r.limit) arrows &= ~kShowLeft;
    if (m.scroll == 0) arrows &= ~kShowRight;
  }
  // Only the low byte is replaced; the upper byte carries other menu flags, which the documents
  // page tests.
  m.flags = uint16_t((m.flags & 0xff00) | arrows);
}

void ingame_page_doc_viewer(IngameMenu& m) {
  if (viewer_common(m, kDocViewer)) return;
  if (m.sub_step == 0) {
    if (!counted_out(m)) return;
    // A former document's offset could lie outside this one's limit.
    m.scroll = 0;
    viewer_request(m, doc_picture_covered(m.document_side, m.item),
                   doc_picture_file(m.document_side, m.item));
  } else if (m.sub_step == 1) {
    if (loader_busy()) return;
    m.flags &= 0xff00;
    m.viewer_extra_texture = vram_find_texture(kExtraArea, kExtraTexture);
    viewer_shown(m, kDocViewer);
  } else if (m.sub_step == 3) {
    // Only a directly opened document lifts this pause bit, and not before its picture has faded
    // in.
    if (m.open_kind == kOpenDocument) pause_source_clear(kPauseM, kInputFrozen);
    const PadInput& pad = g_Pad.views[0];
    // Closing is tested before scrolling, so a frame that closes the viewer leaves the scroll
    // alone.
    if ((pad.game_pressed & (kGameConfirm | kGameCancel)) || (pad.pressed & kRawClose))
      viewer_leave(m, kDocViewer);
    else
      ingame_doc_scroll(m, doc_scroll_record(g_System.language_code, m.item));
  }
}

void ingame_page_map_view(IngameMenu& m) {
  if (viewer_common(m, kMapViewer)) return;
  if (m.sub_step == 0) {
    if (!counted_out(m)) return;
    viewer_request(m, map_picture_covered(m.item), map_picture_file(m.item));
  } else if (m.sub_step == 1) {
    if (!loader_busy()) viewer_shown(m, kMapViewer);
  } else if (m.sub_step == 3) {
    // Unlike the document viewer, this one takes no raw pad bits and has nothing to scroll.
    if (g_Pad.views[0].game_pressed & (kGameConfirm | kGameCancel)) viewer_leave(m, kMapViewer);
  }
}
