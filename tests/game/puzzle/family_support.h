#pragma once
// What the board puzzles' tests share: a fresh game world, the pad words of one frame, a frame
// step that also runs the screen fade, and the sound effects the handlers asked for.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/puzzle/puzzle_record.h"

namespace family {
// Every sound effect requested since the last reset, in order.
std::vector<uint32_t>& sounds();
int count_of(uint32_t id);

// Console memory, the game and progress records, the fade, the pad and the sounds all fresh;
// the puzzle record at sub-step 0 of the type and parameter with puzzle flag `flag`.
PuzzleRecord& fresh(uint8_t type, uint8_t parameter, uint16_t flag = 900);

// The next frame's pad words: the menu cursor and button words, the raw held, pressed and
// released words. Everything not given is 0.
struct Pad {
  uint32_t cursor = 0, buttons = 0, held = 0, pressed = 0, released = 0;
};
void set_pad(const Pad& pad);

// One frame: the pad words, the handler, then the fade's step. Returns the handler's result.
using Handler = int32_t (*)(PuzzleRecord*);
int32_t frame(Handler handler, const Pad& pad = {});
// Frames with no input until the handler returns non-zero or `limit` frames passed (then 0).
int32_t run_idle(Handler handler, int limit = 2000);
// Frames with no input while `busy` holds (at most `limit`).
void idle_while(Handler handler, const std::function<bool()>& busy, int limit = 2000);
}  // namespace family
