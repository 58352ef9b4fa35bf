#include "demo_ingame_menu.h"

#include <algorithm>

#include "demo_palette.h"
#include "demo_text.h"

namespace demo_image {
namespace {

constexpr uint8_t kPsmt8 = 0x13;
constexpr uint8_t kKindFont = 10, kAlternativePage = 4;
enum : uint8_t { kClear, kGrid, kGridLine, kShade, kBorder, kFill, kInk, kCursor };

// The menu's messages in group 2 of the secondary bank, by number: the questions of the equip
// and use pages and what they answer.
struct MenuMessage {
  uint32_t number;
  std::string_view text;
  bool question;
};
constexpr MenuMessage kMenuMessages[] = {
    {11, "EQUIP THIS", true},
    {12, "USE THIS", true},
    {14, "USED", false},
    {30, "IT CANNOT BE USED HERE", false},
    {38, "ALREADY EQUIPPED", false},
    {39, "EQUIPPED", false},
    {40, "IT WOULD DO NOTHING NOW", false},
};
constexpr uint32_t kMenuMessageGroup = 2, kNameGroup = 0, kDescriptionGroup = 3;

struct Sheet {
  uint32_t width;
  fixture::Bytes texels;
  void fill(const Cell& c, uint8_t index) {
    for (uint32_t y = c.v; y < c.v + c.h; ++y)
      for (uint32_t x = c.u; x < c.u + c.w; ++x) texels[size_t(y) * width + x] = index;
  }
  // The cell's fill with a border of the given width round it.
  void framed(const Cell& c, uint8_t border, uint8_t inside, uint32_t b = 2) {
    fill(c, border);
    if (c.w > 2 * b && c.h > 2 * b) fill({c.u + b, c.v + b, c.w - 2 * b, c.h - 2 * b}, inside);
  }
  // Text in the Latin page's 5 x 7 dots, two texels a dot, centred in the cell.
  void text(const Cell& c, std::string_view s, uint8_t ink) {
    constexpr uint32_t kDot = 2, kAdvance = 6 * kDot;
    const uint32_t w = uint32_t(s.size()) * kAdvance - kDot, h = 7 * kDot;
    const uint32_t x0 = c.u + (c.w - w) / 2, y0 = c.v + (c.h - h) / 2;
    for (size_t i = 0; i < s.size(); ++i)
      for (uint32_t row = 0; row < 7; ++row)
        for (uint32_t col = 0; col < 5; ++col)
          if (page_glyph_ink({kLatinPrefix, uint8_t(s[i] - 0x20)}, col, row))
            fill({x0 + uint32_t(i) * kAdvance + col * kDot, y0 + row * kDot, kDot, kDot}, ink);
  }
};

// Where GS memory keeps things (ours to compute for the made data): 8 KB pages of 32 blocks of
// 256 bytes; a 32-bit buffer one 64-pixel unit wide has pages of 64 x 32 pixels, an 8-bit
// buffer 256 wide two pages of 128 x 64 pixels a row.
constexpr uint32_t kGsPageBytes = 8192;
uint32_t bit(uint32_t v, uint32_t i) { return v >> i & 1; }
// A page's blocks are numbered across a grid of 8 x 4 by interleaving the column and row bits.
uint32_t block_in_page(uint32_t column, uint32_t row) {
  return bit(column, 0) | bit(row, 0) << 1 | bit(column, 1) << 2 | bit(row, 1) << 3 |
         bit(column, 2) << 4;
}
uint32_t gs_word_ct32_64(uint32_t x, uint32_t y) {
  const uint32_t block = (y / 32) * 32 + block_in_page(x / 8 % 8, y / 8 % 4);
  const uint32_t in_block =
      (y % 8 / 2) * 16 + (bit(x, 0) | bit(y, 0) << 1 | bit(x, 1) << 2 | bit(x, 2) << 3);
  return block * 64 + in_block;
}
uint32_t gs_byte_t8_256(uint32_t x, uint32_t y) {
  const uint32_t block = ((y / 64) * 2 + x / 128) * 32 + block_in_page(x / 16 % 8, y / 16 % 4);
  const uint32_t column = y % 16 / 4;
  const uint32_t in_column = bit(y, 1) | bit(x, 3) << 1 | bit(x, 0) << 2 | bit(y, 0) << 3 |
                             bit(x, 1) << 4 | (bit(x, 2) ^ bit(y, 1) ^ (column & 1)) << 5;
  return block * 256 + column * 64 + in_column;
}

Cell label_cell(Cell first, int k) {
  return {first.u + 100 * uint32_t(k / 3), first.v + 40 * uint32_t(k % 3), first.w, first.h};
}

// The sheet, cell by cell as the menu's layout tables cut it (ours):
// - the background grid's tiles, one a layout variant: a dark tile with a light line along
//   its top and left;
// - the top page's labels, normal (light words on the row fill) and lit (on the cursor's
//   colour), three a column;
// - the lists' row frames (8-row and 9-row lists, the mode items' rows), the list sides' bars,
//   the decorations, the cursors' caps and middles, the scroll bars' caps, track and bar, the
//   mode gauges' frames and segments, the document viewer's frame;
// - the panel: 242 rows that the menu draws twice down the screen, so only columns: a shaded
//   column behind the labels and another behind the item picture and its description, clear
//   between them so the lists show over the grid.
fixture::Bytes menu_sheet() {
  Sheet s{kMenuSheetSize, fixture::Bytes(size_t(kMenuSheetSize) * kMenuSheetSize, kClear)};
  for (const Cell& g : kGridCells) {
    s.fill(g, kGrid);
    s.fill({g.u, g.v, g.w, 1}, kGridLine);
    s.fill({g.u, g.v, 1, g.h}, kGridLine);
  }
  for (int k = 0; k < 6; ++k) {
    const Cell normal = label_cell(kLabelCell, k), lit = label_cell(kLitLabelCell, k);
    s.framed(normal, kBorder, kFill);
    s.text(normal, kMenuEntries[k], kInk);
    s.framed(lit, kInk, kCursor);
    s.text(lit, kMenuEntries[k], kInk);
  }
  for (uint32_t i = 0; i < 3; ++i)
    s.framed({kFrameCell.u, kFrameCell.v + 32 * i, 194, 26}, kBorder, kFill);
  for (uint32_t i = 0; i < 8; ++i) s.fill({140 + 104 * (i / 4), 96 + 8 * (i % 4), 101, 8}, kBorder);
  s.fill({0, 0, 36, 24}, kBorder);              // decorations
  s.fill({40, 0, 10, 12}, kBorder);             // a gauge segment's frame
  s.fill({52, 0, 10, 12}, kInk);                // a lit gauge segment
  s.fill({0, 32, 48, 30}, kCursor);             // the cursors' caps and middles
  s.fill({0, 64, 19, 8}, kBorder);              // the scroll bars' caps
  s.fill({480, 0, 9, 244}, kShade);             // the scroll track
  s.fill({496, 0, 9, 244}, kInk);               // the scroll bar
  s.framed({340, 0, 128, 32}, kBorder, kFill);  // the document viewer's frame
  const Cell& p = kPanelCell;
  s.fill({p.u, p.v, 112, p.h}, kShade);
  s.fill({p.u + 112, p.v, 2, p.h}, kBorder);
  s.fill({p.u + 326, p.v, 174, p.h}, kShade);
  return s.texels;
}

}  // namespace

fixture::Bytes ingame_menu_ldt() {
  Palette8 palette{};
  palette[kGrid] = kGridFill;
  palette[kGridLine] = {60, 90, 150, 0x80};
  palette[kShade] = {0, 0, 20, 0x50};
  palette[kBorder] = {150, 160, 200, 0x80};
  palette[kFill] = kFrameFill;
  palette[kInk] = kLabelInk;
  palette[kCursor] = {200, 150, 40, 0x80};
  fixture::TexSetSpec set;
  set.textures = {{9, 9, kPsmt8, 0, 1}};
  set.images = {menu_sheet()};
  set.seed = kMenuSetId;
  fixture::MessageGroupSpec descriptions = {latin_codes(kItemDescription)};
  return fixture::link_container({
      // A kept set (type 143): its image is sent again every frame before the menu draws, since
      // the item picture of VRAM area 6 takes the same GS memory later in each frame.
      {.type = 143, .id = kMenuSetId, .bytes = texture_set_with_palettes(set, {{palette}})},
      {.type = 42, .id = 0, .bytes = fixture::message_bank({descriptions})},
      latin_font_page_chunk(kAlternativePage),
  });
}

fixture::Bytes item_picture_ldt() {
  constexpr uint32_t kW = 256, kH = 128;
  Sheet s{kW, fixture::Bytes(size_t(kW) * kH, kClear)};
  s.framed({52, 12, 156, 106}, kBorder, kFill, 3);
  // A diamond in the middle of the plate.
  for (uint32_t y = 0; y < 60; ++y) {
    const uint32_t half = y < 30 ? y : 59 - y;
    s.fill({130 - half, 35 + y, 2 * half + 1, 1}, kInk);
  }
  Palette8 palette{};
  palette[kBorder] = {220, 220, 220, 0x80};
  palette[kFill] = kPictureFill;
  palette[kInk] = kPictureEmblem;
  fixture::TexSetSpec set;
  set.textures = {{8, 7, kPsmt8, 0, 1}};
  set.images = {s.texels};
  // The picture is registered keeping its data, its palette converted in place: the image area
  // (layout 1) is sent as 64-pixel-wide 32-bit strips from the texture's block on, and the
  // palette is read where its bytes land. So the area holds what GS memory is to hold (the
  // texels where an 8-bit texture 256 wide keeps them, the palette in the CLUT's order at the
  // block after the image) in the order of those strips, and the palette's words carry the
  // in-place conversion undone.
  set.layout = 1;
  fixture::Bytes chunk = texture_set_with_palettes(set, {{palette}});
  constexpr uint32_t kFirstImage = 16 + 2 * 16, kImageBytes = kW * kH;
  constexpr uint32_t kAreaBytes = kImageBytes + kGsPageBytes;  // and one page for the palette
  fixture::Bytes gs(kAreaBytes, 0);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) gs[gs_byte_t8_256(x, y)] = s.texels[size_t(y) * kW + x];
  for (uint32_t n = 0; n < palette.size(); ++n) {  // the entries after these are clear
    const uint32_t x = (n & 7) | (n & 16) >> 1, y = (n >> 3 & 1) | (n >> 5) << 1;
    const uint32_t at = kImageBytes + 4 * gs_word_ct32_64(x, y);
    for (uint32_t c = 0; c < 4; ++c) gs[at + c] = palette[n][c];
  }
  fixture::Bytes area(kAreaBytes);
  for (uint32_t i = 0; i < kAreaBytes / 4; ++i)
    for (uint32_t c = 0; c < 4; ++c) area[4 * i + c] = gs[4 * gs_word_ct32_64(i % 64, i / 64) + c];
  // The conversion trades entries 8-15 and 16-23 of every 32.
  uint8_t* p = area.data() + kImageBytes;
  for (uint32_t base = 0; base < 256; base += 32)
    std::swap_ranges(p + (base + 8) * 4, p + (base + 16) * 4, p + (base + 16) * 4);
  chunk.resize(kFirstImage);
  chunk.insert(chunk.end(), area.begin(), area.end());
  chunk[14] = uint8_t(kAreaBytes / kGsPageBytes);
  return fixture::packed_block(chunk);
}

void add_ingame_menu_texts(std::vector<fixture::MessageGroupSpec>& groups) {
  if (groups.size() <= kDescriptionGroup) groups.resize(kDescriptionGroup + 1);
  groups[kNameGroup] = {latin_codes(kItemName)};
  groups[kDescriptionGroup] = {latin_codes(kItemDescription)};
  fixture::MessageGroupSpec& g = groups[kMenuMessageGroup];
  for (const MenuMessage& m : kMenuMessages) {
    if (g.size() <= m.number) g.resize(m.number + 1);
    g[m.number] = m.question ? question_codes(m.text, "YES", "NO") : latin_codes(m.text);
  }
}

}  // namespace demo_image
