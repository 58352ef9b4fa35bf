#pragma once
// What the in-game menu shows in the made game.
// - "Etc\status_j.ldt" (file 803), which the menu reads into memory area 5 when it opens:
//   texture set 270 (a kept set of VRAM area 7), the one 512 x 512 picture sheet the menu's
//   layout tables cut their pieces from; a temporary main bank whose group 0 holds the items'
//   descriptions; and an alternative font page (page kind 4) of the Latin glyphs, which keeps
//   the game's own Latin page aside while the menu is open and gives it back when it closes.
// - "Etc\rslt_jn1.ldt" (file 0): the item picture. The item table names file 0 for every kind
//   while its picture column is not known, so every item shows this one picture: a packed
//   texture set of one 256 x 128 texture whose (52, 12)-(207, 117) is the picture, its image
//   area (texels and palette) laid out as GS memory is to hold it.
// - The menu's texts in the area's secondary bank: the item names (group 0), the menu's
//   messages (group 2) and the descriptions for the Latin languages (group 3).
#include <array>
#include <cstdint>
#include <string_view>

#include "fixtures/fixtures.h"
#include "fixtures/message_bank_builder.h"

namespace demo_image {

inline constexpr uint32_t kMenuSetId = 270;
inline constexpr uint32_t kMenuSheetSize = 512;

// The sheet's cells (u, v, width, height), ours; the menu's layout tables cut the same cells.
struct Cell {
  uint32_t u, v, w, h;
};
inline constexpr Cell kGridCells[2] = {{74, 0, 64, 64}, {74, 66, 64, 64}};  // by layout variant
inline constexpr Cell kLabelCell = {200, 130, 100, 30};  // entry k at + (100 (k / 3), 40 (k % 3))
inline constexpr Cell kLitLabelCell = {0, 130, 100, 30};
inline constexpr Cell kFrameCell = {140, 0, 194, 26};  // a row's frame; + (0, 32) the 9-row lists'
inline constexpr Cell kPanelCell = {0, 256, 512, 242};
// The six entries of the top page, as their labels read.
inline constexpr std::string_view kMenuEntries[6] = {"EQUIP", "ITEMS", "MODES",
                                                     "FILES", "MAPS",  "EXIT"};

// The sheet's colours (R, G, B, A).
inline constexpr std::array<uint8_t, 4> kGridFill = {16, 30, 70, 0x80};
inline constexpr std::array<uint8_t, 4> kFrameFill = {40, 70, 140, 0x80};
inline constexpr std::array<uint8_t, 4> kLabelInk = {230, 230, 230, 0x80};

// The item picture's plate and emblem.
inline constexpr std::array<uint8_t, 4> kPictureFill = {120, 40, 40, 0x80};
inline constexpr std::array<uint8_t, 4> kPictureEmblem = {230, 200, 60, 0x80};

// The name every item shows (string 0 of group 0: every kind names string 0 while the item
// table's name column is not known) and the description every item shows.
inline constexpr std::string_view kItemName = "ITEM";
inline constexpr std::string_view kItemDescription = "CARRIED";

fixture::Bytes ingame_menu_ldt();
fixture::Bytes item_picture_ldt();
// Adds the menu's groups to the groups of the area's secondary bank.
void add_ingame_menu_texts(std::vector<fixture::MessageGroupSpec>& groups);

}  // namespace demo_image
