#include "game/puzzle/pipe_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "class/c_prim_list.h"
#include "emu/memory/console_memory.h"
#include "family_support.h"
#include "game/puzzle/pipe_board.h"
#include "game/puzzle/puzzle_draw.h"
#include "game/puzzle/puzzle_families.h"
#include "game/puzzle/puzzle_input.h"

namespace {
uint32_t w32(const uint8_t* r, int at) {
  uint32_t v;
  std::memcpy(&v, r + at, 4);
  return v;
}

// Position word -> texture start word of the sprite records in a bucket of the layer-12 list.
std::multimap<uint32_t, uint32_t> bucket(uint32_t n) {
  const PrimList& l = g_PrimLists[kPrimListMain];
  std::multimap<uint32_t, uint32_t> out;
  uint32_t link = emu::to_ptr<uint32_t>(l.current)[n];
  const uint32_t next_bucket = l.current + 4 * (n + 1);
  while (link && link != next_bucket) {
    const auto* r = emu::to_ptr<uint8_t>(link);
    out.emplace(w32(r, 32), w32(r, 24));
    link = w32(r, 0) & 0x7fffffff;
  }
  return out;
}

uint32_t position(int x, int y) {
  return (uint32_t((x + 0x700) * 16) & 0xffff) | (y + 0xf20) << 19;
}
uint32_t texture_of_sprite(int n) {
  const PuzzleSprite& s = kPipeSprites[n];
  return (uint32_t(s.v) << 16 | s.u) * 16;
}

int32_t pipe(PuzzleRecord* r) { return puzzle_pipe_slide(r); }

constexpr uint32_t kTileBucket = 0x20, kWaterBucket = 0x1f;
constexpr int kBoardX = 160, kBoardY = 128;  // the 3 x 3 boards' place

TEST(PipeDraw, EachTileIsTheSpriteOfItsOpeningsAtItsCell) {
  family::fresh(3, 1);
  family::frame(pipe);
  const auto tiles = bucket(kTileBucket);
  // Board 1's openings 9 3 10 / 3 6 5 / H 0 0 as the family's tile sprites.
  const int sprites[9] = {0, 10, 1, 10, 3, 2, -1, 9, 9};
  EXPECT_EQ(tiles.size(), 8u);  // the hole is not drawn
  for (int i = 0; i < 9; ++i) {
    if (sprites[i] < 0) continue;
    SCOPED_TRACE(i);
    const auto at = tiles.find(position(kBoardX + 64 * (i % 3), kBoardY + 64 * (i / 3)));
    ASSERT_NE(at, tiles.end());
    EXPECT_EQ(at->second, texture_of_sprite(sprites[i]));
  }
  // The source row's two wet cells, each with a bar toward both of its openings.
  EXPECT_EQ(bucket(kWaterBucket).size(), 4u);
}

TEST(PipeDraw, ASlidingTileIsDrawnBackTowardTheCellItLeft) {
  struct Case {
    int frames_after;
    int back;  // pixels: timer * 64 / 5
  };
  for (const Case& c : {Case{0, 64}, Case{1, 51}, Case{4, 12}}) {
    SCOPED_TRACE(c.frames_after);
    family::fresh(3, 1);
    family::idle_while(pipe, [] { return puzzle_record().sub_step != 1; });
    family::frame(pipe, family::Pad{.cursor = kPuzzleDown});
    family::frame(pipe, family::Pad{.buttons = kPuzzleConfirm});  // tile 3 slides south
    for (int i = 0; i < c.frames_after; ++i) family::frame(pipe);
    const auto tiles = bucket(kTileBucket);
    const auto at = tiles.find(position(kBoardX, kBoardY + 128 - c.back));
    ASSERT_NE(at, tiles.end());
    EXPECT_EQ(at->second, texture_of_sprite(10));  // east-west
  }
}
}  // namespace
