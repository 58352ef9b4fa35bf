// The in-game menu's fixed tables: mode-item stages, the picture files of documents, notes and
// maps, and the documents' scroll records.
#include <array>

#include "diag/dbg_output.h"
#include "game/menu/ingame_menu.h"

namespace {

constexpr const char* kModule = "ingame_menu_tables";

constexpr uint8_t kStages[kModeItemKinds] = {6, 2, 2, 4, 4, 5, 6, 7};

// The picture tables cover fewer kinds than the lists that index them: documents 112-151 of
// 112-175, notes 48-57 of 48-111, maps 176-191 of 176-239. The file numbers belong to the data
// set, which this program does not carry: every entry names no file (0xffff), so a viewer opens
// with an empty background until the data's numbers are filled in.
constexpr uint16_t kNoFile = 0xffff;
struct PictureTable {
  int32_t first;
  std::array<uint16_t, 40> files;
  int32_t count;
};
constexpr std::array<uint16_t, 40> no_files() {
  std::array<uint16_t, 40> a{};
  a.fill(kNoFile);
  return a;
}
constexpr PictureTable kDocuments{112, no_files(), 40};
constexpr PictureTable kNotes{48, no_files(), 10};
constexpr PictureTable kMaps{176, no_files(), 16};

bool covers(const PictureTable& t, int32_t kind) {
  return kind >= t.first && kind < t.first + t.count;
}
int32_t picture_of(const PictureTable& t, int32_t kind) {
  if (!covers(t, kind)) return -1;
  const uint16_t file = t.files[size_t(kind - t.first)];
  return file == kNoFile ? -1 : file;
}

// Scroll records by language group ({1, 9, 10}, 2, 3, 4, 5, 6, 7, 8), one per document or note
// kind 48-175. Their contents are the data set's layout of each page; without them every page
// is one screen (scroll kind 0).
constexpr int32_t kScrollFirst = 48, kScrollKinds = 128, kScrollGroups = 8;
constexpr std::array<std::array<DocScrollRecord, kScrollKinds>, kScrollGroups> kScroll{};

int32_t scroll_group(uint8_t language) {
  if (language >= 2 && language <= 8) return language - 1;
  return 0;
}

}  // namespace

int32_t mode_item_stages(int32_t kind) {
  return kind >= 1 && kind <= kModeItemKinds ? kStages[kind - 1] : 0;
}

int32_t doc_picture_file(int32_t side, int32_t kind) {
  return picture_of(side == 0 ? kDocuments : kNotes, kind);
}

int32_t map_picture_file(int32_t item) { return picture_of(kMaps, item & 0xfff); }

bool doc_picture_covered(int32_t side, int32_t kind) {
  return covers(side == 0 ? kDocuments : kNotes, kind);
}
bool map_picture_covered(int32_t item) { return covers(kMaps, item & 0xfff); }

DocScrollRecord doc_scroll_record(uint8_t language, int32_t kind) {
  const int32_t i = kind - kScrollFirst;
  if (i < 0 || i >= kScrollKinds) {
    DbgReportOnce(kModule, __LINE__);
    return DocScrollRecord{};
  }
  return kScroll[size_t(scroll_group(language))][size_t(i)];
}
