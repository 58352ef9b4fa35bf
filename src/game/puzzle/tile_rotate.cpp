/*
 * Plays one frame of a puzzle about turning 2 x 2 blocks of tiles into order. puzzle_tile_rotate
 * runs step, which takes input and moves the sub-step along, then after_step, which draws the
 * board and advances the turn animation. A turn changes the tiles at once and only the picture
 * lags, so a win or the last turn is judged in after_step when the animation ends. Both work on
 * one static TileState, filled by the set-up sub-step; its timer serves the animation and the
 * waits after a win.
 */
#include "game/puzzle/tile_rotate.h"

#include "diag/dbg_output.h"
#include "game/flow/fade.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_board_steps.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"

namespace {
using puzzle_board::count_down;
using puzzle_board::fail;

constexpr const char* kModule = "tile_rotate";
constexpr uint32_t kSoundTurn = 0x3206080f, kSoundSolved = 0x3306080f;
constexpr uint32_t kTurnFrames = 10;
constexpr int kTileX = 79, kTileY = 134, kTileStepX = 100, kTileStepY = 119;
constexpr int kGearX[3] = {155, 255, 355};
constexpr int kGearY = 224;
constexpr int kDigitX = 138, kDigitY = 25;

enum : uint8_t {
  kSetUp = 0,
  kPlay = puzzle_board::kPlay,
  kSolved = 2,
  kSolvedExtra = 3,
  kSolvedFade = 4,
  kSolvedEnd = 5,
};

// Each board here is 4 x 2 and lists eight tiles; the ninth cell is left out and so becomes 0. The
// first one starts as 3 4 7 8 over 1 2 5 6.
constexpr RotateBoard kBoards[kRotateBoardLast] = {
    {1, 4, {3, 4, 7, 8, 1, 2, 5, 6}}, {1, 4, {6, 5, 8, 7, 2, 1, 4, 3}},
    {1, 4, {3, 4, 6, 8, 1, 5, 2, 7}}, {1, 5, {6, 3, 2, 8, 1, 5, 4, 7}},
    {1, 5, {2, 4, 5, 8, 1, 7, 3, 6}}, {1, 5, {2, 5, 4, 7, 8, 1, 6, 3}},
    {1, 5, {7, 6, 5, 4, 3, 2, 1, 8}}, {1, 6, {3, 8, 4, 5, 2, 6, 1, 7}},
    {1, 6, {8, 7, 6, 3, 1, 5, 2, 4}}, {1, 6, {6, 7, 5, 8, 2, 4, 3, 1}},
};

void set_up(PuzzleRecord& record, TileState& s, const RotateBoard& b) {
  puzzle_sound(kPuzzleSoundOpen);
  game_flag_set(kPuzzleRunningFlag);
  s = TileState{};
  for (int i = 0; i < kTileMaxCells; ++i) s.tiles[i] = s.prev_tiles[i] = b.tiles[i];
  s.columns = b.layout == 1 ? 4 : 3;
  s.rows = b.layout == 2 ? 3 : 2;
  s.turns_left = b.turns;
  s.timer = 10;
  record.sub_step = puzzle_board::kStartWait;
}

// A quarter turn clockwise of the block whose top-left cell is the cursor.
void turn_block(TileState& s) {
  const int tl = s.cursor_row * s.columns + s.cursor_col, tr = tl + 1, bl = tl + s.columns,
            br = bl + 1;
  // Saving the top-left tile is enough: each later line reads a cell before it is overwritten. A
  // block 1 2 over 5 6 becomes 5 1 over 6 2.
  const uint8_t t = s.tiles[tl];
  s.tiles[tl] = s.tiles[bl];
  s.tiles[bl] = s.tiles[br];
  s.tiles[br] = s.tiles[tr];
  s.tiles[tr] = t;
}

void play_input(PuzzleRecord& record, TileState& s) {
  const uint32_t buttons = puzzle_button_word();
  if (buttons & kPuzzleCancel) {
    s.timer = 0;
    record.sub_step = puzzle_board::kLeave;
    return;
  }
  if (buttons & kPuzzleConfirm) {
    // Without the test, a count of 0 would wrap to 255.
    if (s.turns_left) --s.turns_left;
    s.timer = kTurnFrames;
    s.animating = 1;
    for (int i = 0; i < kTileMaxCells; ++i) s.prev_tiles[i] = s.tiles[i];
    turn_block(s);
    puzzle_sound(kSoundTurn);
    // The block the animation shows is the one under the cursor: it stays put until it is done.
    return;
  }
  const uint32_t dir = puzzle_cursor_word();
  auto move = [](uint8_t& v, int delta, int last) {
    // Computed as int so that 0 - 1 gives -1 and is refused, where uint8_t would wrap to 255. A
    // refused move makes no sound.
    const int to = v + delta;
    if (to < 0 || to > last) return;
    v = uint8_t(to);
    puzzle_sound(kPuzzleSoundCursor);
  };
  // The cursor names a block's left column, so it stops one short of the last: with 4 columns it
  // ranges over 0-2.
  if (dir & kPuzzleLeft) move(s.cursor_col, -1, s.columns - 2);
  if (dir & kPuzzleRight) move(s.cursor_col, 1, s.columns - 2);
  if (dir & kPuzzleUp) move(s.cursor_row, -1, s.rows - 2);
  if (dir & kPuzzleDown) move(s.cursor_row, 1, s.rows - 2);
}

int32_t step(PuzzleRecord& record, TileState& s) {
  int32_t shared = 0;
  if (puzzle_board::shared_step(record, s.timer, shared)) return shared;
  switch (record.sub_step) {
    case kSetUp:
      set_up(record, s, *rotate_board(record.parameter));
      return 0;
    case kPlay:
      // Input waits for the turn to finish, because the drawing finds the moving block by the
      // cursor.
      if (!s.animating) play_input(record, s);
      return 0;
    case kSolved:
      if (!count_down(s.timer)) return 0;
      puzzle_sound(kSoundSolved);
      // A challenge area adds a second sound: 30 frames, the sound, then 90 more before the fade,
      // against 60 elsewhere.
      if (puzzle_in_challenge_area()) {
        record.sub_step = kSolvedExtra;
        s.timer = 30;
      } else {
        record.sub_step = kSolvedFade;
        s.timer = 60;
      }
      return 0;
    case kSolvedExtra:
      if (!count_down(s.timer)) return 0;
      puzzle_sound(kPuzzleSoundChallengeSolved);
      record.sub_step = kSolvedFade;
      s.timer = 90;
      return 0;
    case kSolvedFade:
      if (!count_down(s.timer)) return 0;
      fade_out(20, 0, 0, 0, -1);
      record.sub_step = kSolvedEnd;
      return 0;
    case kSolvedEnd:
      if (fade_frames_left() != 0) return 0;
      game_flag_set(record.flag);
      game_flag_clear(kPuzzleRunningFlag);
      return 1;
    default:
      return 0;
  }
}

bool solved(const TileState& s) {
  for (int i = 0; i < s.columns * s.rows; ++i)
    if (s.tiles[i] != i + 1) return false;
  return true;
}

// Where the tile now in a block cell came from, as a cell offset: the turn moves top-left to
// top-right, top-right to bottom-right, bottom-right to bottom-left, bottom-left to top-left.
void came_from(const TileState& s, int c, int r, int* dc, int* dr) {
  *dc = *dr = 0;
  const int bc = c - s.cursor_col, br = r - s.cursor_row;
  if (bc < 0 || bc > 1 || br < 0 || br > 1) return;
  if (bc == 1 && br == 0) *dc = -1;  // from the top-left
  if (bc == 1 && br == 1) *dr = -1;  // from the top-right
  if (bc == 0 && br == 1) *dc = 1;   // from the bottom-right
  if (bc == 0 && br == 0) *dr = 1;   // from the bottom-left
}

bool in_block(const TileState& s, int c, int r) {
  return c >= s.cursor_col && c <= s.cursor_col + 1 && r >= s.cursor_row && r <= s.cursor_row + 1;
}

void draw_tiles(const TileState& s) {
  for (int r = 0; r < s.rows; ++r) {
    for (int c = 0; c < s.columns; ++c) {
      const uint8_t t = s.tiles[r * s.columns + c];
      if (t == 0) continue;
      int dc = 0, dr = 0;
      if (s.animating) came_from(s, c, r, &dc, &dr);
      const int n = t - 1 + (in_block(s, c, r) ? kTileSpriteChosen : 0);
      // Slides from the old cell to the new one: a tile that came from the left is drawn 100 units
      // to the left at timer 10, 50 at 5 and in place at 0. Casting the timer keeps the product
      // signed when dc is negative.
      puzzle_sprite_draw_at(kTileSprites, n, 0, kTileX + kTileStepX * c, kTileY + kTileStepY * r,
                            int32_t(dc * int32_t(s.timer) * kTileStepX / 10),
                            int32_t(dr * int32_t(s.timer) * kTileStepY / 10));
    }
  }
}

void after_step(PuzzleRecord& record, TileState& s) {
  draw_tiles(s);
  for (int g = 0; g < 3; ++g) {
    int angle = s.gears[g];
    // At timer 5 this adds 512, an eighth of the 4096-step circle, and at 0 it adds 1024, the same
    // quarter turn stored below, so the gear does not jump.
    if (s.animating && g == s.cursor_col) angle += int(kTurnFrames - s.timer) * 1024 / 10;
    puzzle_sprite_draw_turned(kTileSprites, kTileSpriteGear, 0, kGearX[g], kGearY, angle & 0xfff);
  }
  if (s.animating) {
    if (s.timer == 0) {
      if (s.cursor_col < 3) s.gears[s.cursor_col] = (s.gears[s.cursor_col] + 0x400) & 0xfff;
      // The win is tested first, so solving the board with the last turn counts as solved.
      if (solved(s)) {
        record.sub_step = kSolved;
        s.timer = 60;
      } else if (s.turns_left == 0) {
        fail(record, s.timer);
      }
      s.animating = 0;
    }
    // Also runs in the frame the turn ends, so the 60 set for a win is already 59 on the next
    // call.
    if (s.timer > 0) --s.timer;
  }
  // Above 9 there is no digit sprite, and the index would run into the chosen tiles.
  if (s.turns_left <= 9)
    puzzle_sprite_draw_at(kTileSprites, kTileSpriteDigit0 + s.turns_left, 0, kDigitX, kDigitY, 0,
                          0);
}

constexpr PuzzleSprite sprite(uint8_t kind, uint16_t u, uint16_t v, uint16_t w, uint16_t h,
                              uint16_t depth) {
  return PuzzleSprite{kind, 0, 0, 1, 0, 0, 0, depth, u, v, w, h, 0x80, 0x80, 0x80, 0x80};
}
// The sheet holds five tiles to a row: n = 7 lies at u 192, v 112, and its chosen look at v 336.
constexpr PuzzleSprite tile(int n, bool chosen) {
  return sprite(kPuzzleSpritePlain, uint16_t(n % 5 * 96),
                uint16_t((chosen ? 224 : 0) + n / 5 * 112), 96, 112, 0x20);
}
constexpr PuzzleSprite digit(int n) {
  return sprite(kPuzzleSpritePlain, uint16_t(n * 16), 448, 16, 24, 0x1c);
}
}  // namespace

// The order must match the index constants: nine plain tiles, digits from 9, chosen tiles from 19,
// the gear at 27.
const PuzzleSprite kTileSprites[kTileSpriteCount] = {
    tile(0, false), tile(1, false),
    tile(2, false), tile(3, false),
    tile(4, false), tile(5, false),
    tile(6, false), tile(7, false),
    tile(8, false), digit(0),
    digit(1),       digit(2),
    digit(3),       digit(4),
    digit(5),       digit(6),
    digit(7),       digit(8),
    digit(9),       tile(0, true),
    tile(1, true),  tile(2, true),
    tile(3, true),  tile(4, true),
    tile(5, true),  tile(6, true),
    tile(7, true),  sprite(kPuzzleSpriteTurned, 160, 448, 64, 64, 0x24),
};

const RotateBoard* rotate_board(uint32_t parameter) {
  if (parameter < kRotateBoardFirst || parameter > kRotateBoardLast) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  return &kBoards[parameter - kRotateBoardFirst];
}

TileState& tile_state() {
  static TileState s{};
  return s;
}

int32_t puzzle_tile_rotate(PuzzleRecord* record) {
  // Tested only at set-up, before any state is touched or drawn; -1 tells the caller there is no
  // such board.
  if (record->sub_step == kSetUp && !rotate_board(record->parameter)) return -1;
  TileState& s = tile_state();
  const int32_t result = step(*record, s);
  after_step(*record, s);
  return result;
}
