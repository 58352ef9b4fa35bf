/*
 * Holds the board table and works out how far water gets through the tiles. One pass starts at the
 * west edge of the source row and spreads breadth first, so a cell's level is its shortest
 * distance in tiles from the source, counted from 1. The pass works on the PipeState it is given,
 * whose cells, dimensions, source and goals must be filled in beforehand. Levels of the pass
 * before are kept, which is how newly reached cells are told from cells already wet.
 */
#include "game/puzzle/pipe_board.h"

#include "diag/dbg_output.h"
#include "game/puzzle/puzzle_families.h"

namespace {
constexpr const char* kModule = "pipe_board";
constexpr uint8_t H = kPipeHole;

// size, moves, source row, goal count, goal rows, cells row by row.
constexpr PipeBoard kBoards[kPipeBoardCount] = {
    {0, 0, 0, 0, {}, {}},
    {0, 2, 1, 1, {1}, {9, 3, 10, 3, 6, 5, H, 0, 0}},
    {0, 2, 1, 1, {1}, {9, 10, 9, H, 6, 3, 3, 5, 6}},
    {0, 3, 2, 1, {2}, {9, 10, 10, 12, 5, 12, 6, 3, H}},
    {0, 3, 1, 1, {2}, {H, 9, 10, 11, 10, 10, 5, 6, 5}},
    {0, 4, 1, 1, {2}, {10, H, 10, 9, 6, 10, 10, 5, 5}},
    {0, 4, 0, 2, {1, 2}, {11, 10, H, 5, 3, 5, 5, 10, 3}},
    {1, 3, 1, 1, {1}, {9, H, 10, 0, 3, 3, 12, 9, 6, 10, 5, 6}},
    {1, 3, 0, 1, {2}, {10, 10, 9, 10, H, 5, 10, 10, 5, 5, 6, 5}},
    {1, 3, 2, 1, {1}, {9, 3, H, 10, 12, 10, 10, 9, 6, 5, 5, 6}},
    {1, 4, 2, 1, {2}, {9, 6, 10, 10, 9, 10, 5, 10, 6, 9, H, 5}},
    {1, 4, 1, 2, {0, 2}, {3, 9, 10, 9, 6, H, 3, 14, 10, 3, 6, 5}},
    {1, 5, 1, 1, {0}, {3, H, 10, 3, 10, 12, 9, 12, 5, 5, 6, 6}},
    {1, 5, 0, 2, {0, 1}, {H, 11, 10, 3, 5, 14, 9, 9, 10, 7, 5, 6}},
    {1, 5, 1, 1, {1}, {9, 10, 10, 5, 6, 5, 12, H, 5, 3, 6, 9}},
    {2, 4, 2, 1, {2}, {9, 12, 9, 10, H, 9, 3, 12, 3, 6, 6, 5, 3, 12, 3, 6}},
};

// The side a neighbour is entered by, for each opening.
uint8_t opposite(uint8_t side) {
  switch (side) {
    case kPipeEast:
      return kPipeWest;
    case kPipeWest:
      return kPipeEast;
    case kPipeNorth:
      return kPipeSouth;
    default:
      return kPipeNorth;
  }
}
}  // namespace

const PipeBoard* pipe_board(uint32_t parameter) {
  if (parameter >= kPipeBoardCount) {
    DbgReportOnce(kModule, __LINE__);
    return nullptr;
  }
  return &kBoards[parameter];
}

uint8_t puzzle_pipe_board_size(uint8_t board) {
  // An unknown board gives 0, the same answer as a 3 x 3 board.
  const PipeBoard* b = pipe_board(board);
  return b ? b->size : 0;
}

PipeState& pipe_state() {
  static PipeState s{};
  return s;
}

void pipe_size_dims(uint8_t size, uint8_t* columns, uint8_t* rows) {
  *columns = size == 0 ? 3 : 4;
  *rows = size == 2 ? 4 : 3;
}

void pipe_flow_run(PipeState& s, bool* solved) {
  const int cols = s.columns, rows = s.rows, n = cols * rows;
  // The old levels must be saved before they are cleared. This happens ahead of the range check
  // below, so a refused state ends up dry, with its last levels in prev_level.
  for (int i = 0; i < kPipeMaxCells; ++i) {
    s.prev_level[i] = s.level[i];
    s.level[i] = 0;
    s.flow[i] = 0;
  }
  for (int g = 0; g < kPipeMaxGoals; ++g) {
    s.prev_goal_level[g] = s.goal_level[g];
    s.goal_level[g] = 0;
  }
  s.goals_reached = 0;
  // 16 stays when the water reaches nothing that lowers it.
  s.first_new = 16;
  s.last_level = 1;
  *solved = false;
  if (n <= 0 || n > kPipeMaxCells || s.source_row >= rows) return;

  // A tile still sliding counts as closed, so water waits until its slide is 0.
  auto holds_pipe = [&](int i) { return s.cells[i] != kPipeHole && s.slide[i] == 0; };
  uint8_t queue[kPipeMaxCells];
  int head = 0, tail = 0;
  const int source = s.source_row * cols;
  // The first tile needs a west opening; without one the queue stays empty and the board stays
  // dry.
  if (holds_pipe(source) && (s.cells[source] & kPipeWest)) {
    s.level[source] = 1;
    if (s.prev_level[source] == 0) {
      s.first_new = s.last_level = 1;
      s.flow[source] |= kPipeWest;
    }
    queue[tail++] = uint8_t(source);
  }
  // The queue holds every cell once, in order of level, so the water spreads level by level.
  while (head < tail) {
    const int i = queue[head++];
    const int c = i % cols, r = i / cols;
    const uint8_t level = s.level[i];
    const uint8_t pipe = s.cells[i];
    for (uint8_t side : {kPipeEast, kPipeWest, kPipeNorth, kPipeSouth}) {
      if (!(pipe & side)) continue;
      int nc = c, nr = r;
      if (side == kPipeEast) ++nc;
      if (side == kPipeWest) --nc;
      if (side == kPipeNorth) --nr;
      if (side == kPipeSouth) ++nr;
      // Water leaving by the north, south or west edge is lost; only the east edge has goals.
      if (nc < 0 || nr < 0 || nr >= rows) continue;
      if (nc >= cols) {
        // The east edge: a goal row takes the water out.
        for (int g = 0; g < s.goal_count && g < kPipeMaxGoals; ++g) {
          // A goal counts once, at the level of the tile that feeds it.
          if (s.goals[g] != r || s.goal_level[g] != 0) continue;
          s.goal_level[g] = level;
          ++s.goals_reached;
          if (level < s.first_new) s.first_new = level;
          if (s.prev_goal_level[g] == 0) s.last_level = level;
        }
        continue;
      }
      const int j = nr * cols + nc;
      // Both tiles must open toward each other. On board 1, water passes from tile 3 (east, west)
      // into tile 6 (west, north) at level 2, then stops, because the tile above has no south
      // opening.
      if (!holds_pipe(j) || !(s.cells[j] & opposite(side))) continue;
      if (s.level[j] == 0) {
        s.level[j] = uint8_t(level + 1);
        queue[tail++] = uint8_t(j);
      }
      // The side is left unmarked only when water from a newly wet cell meets a cell that was wet
      // before and lies no further from the source.
      if (s.prev_level[j] == 0 || s.level[j] > level || s.prev_level[i] != 0) {
        s.flow[j] |= opposite(side);
        if (s.level[j] < s.first_new) s.first_new = s.level[j];
        if (s.level[j] > s.last_level) s.last_level = s.level[j];
      }
    }
  }
  *solved = s.goal_count > 0 && s.goals_reached >= s.goal_count;
}
