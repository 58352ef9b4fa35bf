/*
 * Runs a block-pushing puzzle as a state machine, one step a call: set up, play, pushing, then
 * solved or failed. The single LineState behind line_state carries the board between calls, and
 * set-up must fill it before the other steps or the drawing read it. A confirmed pusher marks a
 * line of cells, the line slides for a few frames, and only then do the cells change place and the
 * result get checked. The board is drawn after the step, so the picture shows the state just
 * reached.
 */
#include "game/puzzle/line_push.h"

#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"

namespace {
constexpr const char* kModule = "line_push";
// The letters name the border side, not the push: W stands on the west edge and pushes east, N
// stands on the north edge and pushes south. This lets the tables below read like the board.
constexpr uint8_t H = kLineHole, W = kLinePushEast, E = kLinePushWest, N = kLinePushSouth,
                  S = kLinePushNorth;
constexpr uint32_t kSoundConfirm = 0x3406080f, kSoundSolved = 0x3506080f;
constexpr uint16_t kEndFrames = 61;
// The speed and the frame counts of set_up must multiply to one drawn cell: 8 frames x 8 = 64
// pixels on the small board, 6 x 8 = 48 on the big one. Otherwise the line would jump when the
// slide ends.
constexpr int kPushSpeed = 8;  // pixels a frame

enum : uint8_t { kSetUp = 0, kPlay = 1, kPushing = 2, kSolved = 3, kFailed = 4 };

// The pad's own direction bits, pressed this frame: up or right to the next border position,
// down or left to the previous one.
constexpr uint32_t kNextMask = 0x10 | 0x20, kPrevMask = 0x40 | 0x80;

constexpr uint8_t kCells0[36] = {H, H, N, N, H, H, H, H, H, 2, H, H, W, 1, 0, 0, H, E,
                                 W, H, 0, 4, 0, E, H, H, 3, H, H, H, H, H, S, S, H, H};
constexpr uint8_t kCells2[36] = {H, H, N, N, H, H, H, H, H, 0, H, H, W, 1, 0, 2, H, E,
                                 W, H, 0, 0, 4, E, H, H, 3, H, H, H, H, H, S, S, H, H};
constexpr uint8_t kCells3[36] = {H, H, N, N, H, H, H, H, H, 0, H, H, W, H, 2, 3, 0, E,
                                 W, H, 1, 4, 0, E, H, H, 0, H, H, H, H, H, S, S, H, H};
constexpr uint8_t kCells4[49] = {H, H, N, N, N, H, H, H, H, 0, H, 0, H, H, W, 0, 2,
                                 5, 3, H, E, W, H, 4, 1, 6, 0, E, W, 0, 7, 8, 9, H,
                                 E, H, H, H, 0, H, H, H, H, H, S, S, S, H, H};
constexpr uint8_t kCells5[49] = {H, H, N, N, N, H, H, H, H, H, 2, H, H, H, W, 0, 0,
                                 6, 3, H, E, W, 4, 1, 5, 0, H, E, W, H, 0, 0, 8, 9,
                                 E, H, H, 7, H, 0, H, H, H, H, S, S, S, H, H};
constexpr uint8_t kCells6[49] = {H, H, N, N, N, H, H, H, H, H, H, H, H, H, W, H, 1,
                                 0, 0, 0, E, W, H, 0, 4, 3, 6, E, W, 7, 5, 2, 0, H,
                                 E, H, H, 0, 8, 9, H, H, H, H, S, S, S, H, H};
constexpr uint8_t kCells7[49] = {H, H, N, N, N, H, H, H, H, 0, H, 0, H, H, W, 0, 1,
                                 5, 3, H, E, W, H, 0, 4, 6, 2, E, W, 0, 7, 8, 9, H,
                                 E, H, H, H, 0, H, H, H, H, H, S, S, S, H, H};

// Boards 0 and 1 are the same.
constexpr LineBoard kBoards[kLineBoardCount] = {
    {4, 2, 5, 0, kCells0}, {4, 2, 5, 0, kCells0}, {4, 2, 5, 0, kCells2}, {4, 2, 5, 0, kCells3},
    {4, 2, 6, 0, kCells4}, {4, 2, 6, 0, kCells5}, {4, 2, 6, 0, kCells6}, {5, 2, 6, 0, kCells7},
};

struct Place {
  uint8_t x, y;
};
// The places run down the west side, along the bottom, up the east side and back along the top, so
// stepping the index walks round the border. The starting positions in set_up, 2 and 3, are the
// places that the boards give as their first cursor.
constexpr Place kBorderSmall[8] = {{0, 2}, {0, 3}, {2, 5}, {3, 5}, {5, 3}, {5, 2}, {3, 0}, {2, 0}};
constexpr Place kBorderBig[12] = {{0, 2}, {0, 3}, {0, 4}, {2, 6}, {3, 6}, {4, 6},
                                  {6, 4}, {6, 3}, {6, 2}, {4, 0}, {3, 0}, {2, 0}};

void step_of(uint16_t direction, int* dx, int* dy) {
  *dx = direction == kLineEast ? 1 : direction == kLineWest ? -1 : 0;
  *dy = direction == kLineSouth ? 1 : direction == kLineNorth ? -1 : 0;
}

// Returns 0 for a cell that is no pusher; the directions start at 1, so confirm can use 0 as a
// refusal.
uint16_t direction_of(uint8_t pusher) {
  switch (pusher) {
    case kLinePushEast:
      return kLineEast;
    case kLinePushWest:
      return kLineWest;
    case kLinePushSouth:
      return kLineSouth;
    case kLinePushNorth:
      return kLineNorth;
    default:
      return 0;
  }
}

bool inside(const LineState& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.columns && y < s.rows;
}

void set_up(PuzzleRecord& record, LineState& s, const LineBoard& b) {
  puzzle_sound(kPuzzleSoundOpen);
  record.sub_step = kPlay;
  game_flag_set(kPuzzleRunningFlag);
  // The reset clears the slide offsets and the counter of an earlier game, so it has to come
  // before the fields are filled.
  s = LineState{};
  s.pushes_left = b.pushes;
  s.cursor_x = b.cursor_x;
  s.cursor_y = b.cursor_y;
  s.big = record.type == 9;
  if (s.big) {
    s.line_length = 4;
    s.push_frames = 6;
    s.columns = s.rows = 7;
    s.position = 3;
  } else {
    s.line_length = 3;
    s.push_frames = 8;
    s.columns = s.rows = 6;
    s.position = 2;
  }
  // The source cells are packed by the board's width, while a state row is always 8 bytes wide. On
  // a 6-wide board, row 2 column 1 is read from cells[13].
  for (int y = 0; y < s.rows; ++y)
    for (int x = 0; x < s.columns; ++x) s.board[y][x] = b.cells[y * s.columns + x];
}

void move_cursor(LineState& s) {
  const uint32_t pressed = g_Pad.views[0].pressed;
  const int count = s.big ? 12 : 8;
  const Place* border = s.big ? kBorderBig : kBorderSmall;
  if (pressed & kNextMask) {
    s.position = uint16_t((s.position + 1) % count);
    puzzle_sound(kPuzzleSoundCursor);
  }
  if (pressed & kPrevMask) {
    // Adding count - 1 steps back without going below zero: from 0 of 8 places, (0 + 7) % 8 gives
    // 7.
    s.position = uint16_t((s.position + count - 1) % count);
    puzzle_sound(kPuzzleSoundCursor);
  }
  s.cursor_x = border[s.position].x;
  s.cursor_y = border[s.position].y;
}

// Starts a push from the pusher under the cursor. The sound plays even when the push is then
// refused.
void confirm(PuzzleRecord& record, LineState& s) {
  puzzle_sound(kSoundConfirm);
  const uint16_t direction = direction_of(s.board[s.cursor_y][s.cursor_x]);
  if (!direction) return;
  int dx, dy;
  step_of(direction, &dx, &dy);
  const int x = s.cursor_x + dx, y = s.cursor_y + dy;
  // The cell next to the pusher must be floor or a block, 0 to 9. A hole there (255) refuses the
  // push and costs nothing.
  if (!inside(s, x, y) || s.board[y][x] > 9) return;
  record.sub_step = kPushing;
  s.direction = direction;
  s.line_x = uint16_t(x);
  s.line_y = uint16_t(y);
  for (int i = 0; i < s.line_length; ++i) {
    const int cx = x + dx * i, cy = y + dy * i;
    // The mark is added only to values below it, so block 3 becomes 67 while a hole stays 255.
    if (inside(s, cx, cy) && s.board[cy][cx] < kLineMoving) s.board[cy][cx] |= kLineMoving;
  }
}

// The line moves one cell on; the cell beyond it is overwritten and its first cell is a hole.
void shift_line(LineState& s) {
  int dx, dy;
  step_of(s.direction, &dx, &dy);
  // Working from the far end reads each cell before it is overwritten. On board 0 the first push
  // east in row 2 turns 1, 0, 0, hole in columns 1 to 4 into hole, 1, 0, 0. A line starts beside
  // its pusher and ends two cells short of the opposite border, so the pusher there is not
  // overwritten.
  for (int i = s.line_length; i >= 1; --i) {
    const int tx = s.line_x + dx * i, ty = s.line_y + dy * i;
    const int fx = tx - dx, fy = ty - dy;
    if (!inside(s, tx, ty) || !inside(s, fx, fy)) continue;
    uint8_t v = s.board[fy][fx];
    // Only a marked cell carries the mark; a hole or a pusher keeps its value.
    if (v >= kLineMoving && v < 0x80) v &= uint8_t(~kLineMoving);
    s.board[ty][tx] = v;
  }
  s.board[s.line_y][s.line_x] = kLineHole;
}

void push(PuzzleRecord& record, LineState& s) {
  int dx, dy;
  step_of(s.direction, &dx, &dy);
  s.push_x = int16_t(s.push_x + dx * kPushSpeed);
  s.push_y = int16_t(s.push_y + dy * kPushSpeed);
  // Until the last frame only the drawing offset grows; the board itself stays as it was.
  if (++s.counter < s.push_frames) return;
  if (s.pushes_left) --s.pushes_left;
  s.push_x = s.push_y = 0;
  shift_line(s);
  s.counter = 0;
  record.sub_step = kPlay;
  // The solved test comes before the count of pushes left, so a last push that completes the order
  // still wins.
  if (line_solved(s)) {
    record.sub_step = kSolved;
    s.counter = 0;
    puzzle_sound(kPuzzleSoundChallengeSolved);
    puzzle_sound(kSoundSolved);
  } else if (s.pushes_left == 0) {
    record.sub_step = kFailed;
    s.counter = 0;
    puzzle_sound(kPuzzleSoundChallengeFailed);
  }
}

int32_t step(PuzzleRecord& record, LineState& s) {
  // Leaving is possible in every state but the solved one, where it would skip setting
  // record.flag. It returns 1 just as a solve does, but leaves record.flag alone.
  if (record.sub_step != kSolved && (puzzle_button_word() & kPuzzleCancel)) {
    game_flag_clear(kPuzzleRunningFlag);
    puzzle_sound(kPuzzleSoundLeave);
    return 1;
  }
  switch (record.sub_step) {
    case kSetUp:
      // The board pointer is used unchecked here because puzzle_line_push has already refused a
      // set-up without a board.
      set_up(record, s, *line_board(record.type, record.parameter));
      return 0;
    case kPlay:
      move_cursor(s);
      if (puzzle_button_word() & kPuzzleConfirm) confirm(record, s);
      return 0;
    case kPushing:
      push(record, s);
      return 0;
    case kSolved:
      if (++s.counter < kEndFrames) return 0;
      game_flag_clear(kPuzzleRunningFlag);
      game_flag_set(record.flag);
      return 1;
    case kFailed:
      if (++s.counter < kEndFrames) return 0;
      game_flag_clear(kPuzzleRunningFlag);
      // A failure clears the record's flag and returns -1, after the same 61 calls that a solve
      // waits.
      game_flag_clear(record.flag);
      return -1;
    default:
      return 0;
  }
}

void draw(const LineState& s) {
  const int cell = s.big ? 48 : 64;
  // Centres the board in 512 x 448 pixels: 64-pixel cells in 6 columns leave 64 at the left and 32
  // at the top, 48-pixel cells in 7 leave 88 and 56.
  const int left = (512 - cell * s.columns) / 2, top = (448 - cell * s.rows) / 2;
  for (int y = 0; y < s.rows; ++y) {
    for (int x = 0; x < s.columns; ++x) {
      const uint8_t v = s.board[y][x];
      if (v == kLineHole) continue;
      int n;
      if (v >= kLinePushEast && v <= kLinePushNorth)
        n = kLineSpritePusher + (v - kLinePushEast);
      else
        n = v & ~kLineMoving;
      if (n >= kLineSpriteCount) continue;
      // Marked cells lie between the mark and 0x80, which keeps pushers out of the slide.
      const bool moving = v >= kLineMoving && v < 0x80;
      puzzle_sprite_draw_sized(kLineSprites, n, 0, left + cell * x + (moving ? s.push_x : 0),
                               top + cell * y + (moving ? s.push_y : 0), cell, cell);
    }
  }
  puzzle_sprite_draw_sized(kLineSprites, kLineSpriteCursor, 0, left + cell * s.cursor_x,
                           top + cell * s.cursor_y, cell, cell);
}

// The sheet has eight 64-pixel tiles in a row, so sprite 14 starts at u 384, v 64.
constexpr PuzzleSprite sprite(int n, uint16_t depth) {
  return PuzzleSprite{
      kPuzzleSpritePlain,   0,  0,  1,    0,    0,    0,   depth, uint16_t(n % 8 * 64),
      uint16_t(n / 8 * 64), 64, 64, 0x80, 0x80, 0x80, 0x80};
}
}  // namespace

const PuzzleSprite kLineSprites[kLineSpriteCount] = {
    sprite(0, 0x24),  sprite(1, 0x20),  sprite(2, 0x20),  sprite(3, 0x20),  sprite(4, 0x20),
    sprite(5, 0x20),  sprite(6, 0x20),  sprite(7, 0x20),  sprite(8, 0x20),  sprite(9, 0x20),
    sprite(10, 0x20), sprite(11, 0x20), sprite(12, 0x20), sprite(13, 0x20), sprite(14, 0x1c),
};

const LineBoard* line_board(uint32_t type, uint32_t parameter) {
  // The type and the half of the table must agree: parameter 4 with type 8 is refused although
  // board 4 exists.
  const bool big = type == 9;
  if (parameter >= kLineBoardCount || (type != 8 && type != 9) ||
      big != (parameter >= kLineSmallBoards)) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  return &kBoards[parameter];
}

LineState& line_state() {
  static LineState s{};
  return s;
}

bool line_solved(const LineState& s) {
  // The count rises only when a cell holds the next number, so one wrong cell keeps it short of
  // the total. A centre of 1, 2, 0, 4 stops at 2 of 4.
  const int first = 2, last = s.big ? 4 : 3;
  int count = 0;
  for (int y = first; y <= last; ++y)
    for (int x = first; x <= last; ++x)
      if (s.board[y][x] == count + 1) ++count;
  const int side = last - first + 1;
  return count == side * side;
}

int32_t puzzle_line_push(PuzzleRecord* record) {
  // The parameter is checked only before set-up; later calls work from the copied board.
  if (record->sub_step == kSetUp && !line_board(record->type, record->parameter)) return -1;
  LineState& s = line_state();
  const int32_t result = step(*record, s);
  if (record->sub_step != kSetUp) draw(s);
  return result;
}
