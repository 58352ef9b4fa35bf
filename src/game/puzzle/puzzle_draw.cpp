/*
 * Turns entries of a sprite table into GS primitive records and queues them on the main 2D list.
 * The public calls look the entry up with sprite_of, sprite_record allocates the record and fills
 * its common words, and the caller adds texture coordinates and positions before inserting it at
 * the sprite's depth. The sheet comes from the shared puzzle record, so that must be set before
 * drawing. When the packet allocation gives null, the sprite or band is skipped for that frame.
 */
#include "game/puzzle/puzzle_draw.h"

#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/puzzle/puzzle_record.h"

namespace {
constexpr uint32_t kLinkWord = 0x80000000u;
// Sprite, textured, UV; the blended form adds ABE and the blend rule (A - B) * As + B.
constexpr uint32_t kSpritePrim = 0x116, kStripPrim = 0x114, kAbe = 0x40, kBlendRule = 0x44;
// The last word written ends at byte 44 for a plain sprite, 72 for a turned one and 28 for a band;
// a further field must fit these sizes or raise them.
constexpr uint32_t kSpriteRecordBytes = 48, kTurnedRecordBytes = 80, kBandRecordBytes = 32;
constexpr uint32_t kSpriteQwords = 5, kTurnedQwords = 7, kBandQwords = 3;
constexpr uint32_t kFillPrim = 0x46, kFillBlend = 0x64;
// The 512 x 448 screen sits at (0x700, 0xf20) of the GS's primitive space; y in half lines.
constexpr int32_t kScreenX = 0x700, kScreenY = 0xf20;
constexpr int32_t kBandSplit = 137, kScreenW = 512, kScreenH = 448;

void put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }

// Packs x in sixteenths of a pixel into the low half and y into the high half. The shift by 19 is
// 16 plus 3, so a line counts 8 units, half of x's 16. The screen origin (0, 0) gives 0x79007000.
uint32_t gs_xy(int32_t x, int32_t y) {
  return (uint32_t((x + kScreenX) * 16) & 0xffff) | (uint32_t(y + kScreenY) << 19);
}

uint32_t control_of(const PuzzleSprite& s, uint32_t kind, uint32_t qwords, uint32_t prim) {
  return s.blend ? prim_control(kind, qwords, kBlendRule, prim | kAbe)
                 : prim_control(kind, qwords, 0, prim);
}

// The words every puzzle sprite record shares: link, control, colour (its alpha again in
// byte 15), sprite sheet and the two texture words.
uint8_t* sprite_record(const PuzzleSprite& s, uint32_t bytes, uint32_t control, uint16_t word) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(bytes));
  if (!r) return nullptr;
  std::memset(r, 0, bytes);
  put32(r, 0, kLinkWord);
  put32(r, 4, control);
  put32(r, 8, uint32_t(s.r) | uint32_t(s.g) << 8 | uint32_t(s.b) << 16 | uint32_t(s.alpha) << 24);
  r[15] = s.alpha;
  put32(r, 16, puzzle_record().sprite_sheet);
  put32(r, 20, uint32_t(s.texture) | uint32_t(word) << 16);
  return r;
}

// Rejects a negative number, such as the -1 of a tile without a sprite, and an entry of another
// kind, whose record layout would differ. There is no upper check: n must lie inside the table.
const PuzzleSprite* sprite_of(const PuzzleSprite* table, int32_t n, uint8_t kind) {
  if (!table || n < 0) return nullptr;
  const PuzzleSprite* s = &table[n];
  return s->kind == kind ? s : nullptr;
}

void draw_plain(const PuzzleSprite& s, uint16_t word, int32_t x, int32_t y, int32_t w, int32_t h) {
  uint8_t* r =
      sprite_record(s, kSpriteRecordBytes, control_of(s, 8, kSpriteQwords, kSpritePrim), word);
  if (!r) return;
  // One multiplication scales both halves to sixteenths of a texel. A 64 x 64 rectangle at u 0, v
  // 112 gives 0x07000000 here and 0x0b000400 for the far corner.
  put32(r, 24, (uint32_t(s.v) << 16 | s.u) * 16);
  put32(r, 28, (uint32_t(s.v + s.height) << 16 | uint32_t(s.u + s.width)) * 16);
  put32(r, 32, gs_xy(x, y));
  put32(r, 36, s.depth);
  put32(r, 40, (uint32_t(h) << 16 | uint32_t(w)) * 16);
  prim_list_insert(&g_PrimLists[kPrimListMain], r, s.depth);
}
}  // namespace

void puzzle_sprite_draw(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t dx,
                        int32_t dy) {
  if (const PuzzleSprite* s = sprite_of(table, n, kPuzzleSpritePlain))
    draw_plain(*s, word, s->x + dx, s->y + dy, s->width, s->height);
}

void puzzle_sprite_draw_sized(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t dx,
                              int32_t dy, int32_t w, int32_t h) {
  if (const PuzzleSprite* s = sprite_of(table, n, kPuzzleSpritePlain))
    draw_plain(*s, word, s->x + dx, s->y + dy, w < 0 ? s->width : w, h < 0 ? s->height : h);
}

void puzzle_sprite_draw_at(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t x,
                           int32_t y, int32_t dx, int32_t dy) {
  if (const PuzzleSprite* s = sprite_of(table, n, kPuzzleSpritePlain))
    draw_plain(*s, word, x + dx, y + dy, s->width, s->height);
}

void puzzle_sprite_draw_turned(const PuzzleSprite* table, int32_t n, uint16_t word, int32_t x,
                               int32_t y, int32_t angle) {
  const PuzzleSprite* s = sprite_of(table, n, kPuzzleSpriteTurned);
  if (!s) return;
  // A strip of four corners (the builder's kind 17): top-left, top-right, bottom-left,
  // bottom-right, each a texture word and a position word with the depth.
  uint8_t* r = sprite_record(*s, kTurnedRecordBytes,
                             control_of(*s, kPuzzleSpriteTurned, kTurnedQwords, kStripPrim), word);
  if (!r) return;
  // The corners are offsets from the centre, rotated and then moved back. For a 64 x 64 sprite at
  // (100, 100), a quarter turn (1024) sends the top-left corner to (164, 100), which is clockwise
  // on a screen whose y runs down.
  const float half_w = s->width * 0.5f, half_h = s->height * 0.5f;
  const float cx = x + half_w, cy = y + half_h;
  const float c = calc_cos(angle), sn = calc_sin(angle);
  const float corner_x[4] = {-half_w, half_w, -half_w, half_w};
  const float corner_y[4] = {-half_h, -half_h, half_h, half_h};
  const uint32_t u0 = s->u, v0 = s->v, u1 = s->u + s->width, v1 = s->v + s->height;
  const uint32_t uvs[4] = {(v0 << 16 | u0) * 16, (v0 << 16 | u1) * 16, (v1 << 16 | u0) * 16,
                           (v1 << 16 | u1) * 16};
  // The texture words sit in pairs, and each position is followed by its depth 4 bytes later, so
  // the offsets are uneven and together fill bytes 24 to 71 without overlap.
  constexpr int kUvAt[4] = {24, 28, 48, 52}, kXyAt[4] = {32, 40, 56, 64};
  for (int i = 0; i < 4; ++i) {
    float px = cx + corner_x[i] * c - corner_y[i] * sn;
    float py = cy + corner_x[i] * sn + corner_y[i] * c;
    put32(r, kUvAt[i], uvs[i]);
    put32(r, kXyAt[i], gs_xy(int32_t(px), int32_t(py)));
    put32(r, kXyAt[i] + 4, s->depth);
  }
  prim_list_insert(&g_PrimLists[kPrimListMain], r, s->depth);
}

void puzzle_dim_band(int32_t lower, uint32_t alpha) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kBandRecordBytes));
  if (!r) return;
  std::memset(r, 0, kBandRecordBytes);
  const int32_t top = lower ? kBandSplit : 0, height = lower ? kScreenH - kBandSplit : kBandSplit;
  put32(r, 0, kLinkWord);
  put32(r, 4, prim_control(6, kBandQwords, kFillBlend, kFillPrim));
  // The colour word stays zero from the memset, which makes the band black; only the low 8 bits of
  // alpha are kept.
  r[15] = uint8_t(alpha);
  put32(r, 16, gs_xy(0, top));
  put32(r, 24, uint32_t(height * 16) << 16 | uint32_t(kScreenW * 16));
  prim_list_add(&g_PrimLists[kPrimListMain], r);
}
