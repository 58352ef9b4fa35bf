#pragma once
// The sequence memory game (type 6): five rounds of button sequences to repeat, against a limit
// of 10000 frames that kills the player when it runs out.
#include <cstdint>

struct PuzzleRecord;
struct PuzzleSprite;

inline constexpr int kSequenceRounds = 5;
inline constexpr uint16_t kSequenceFrameLimit = 10000;
inline constexpr int8_t kSequenceEnd = -1;

// The pad button of symbol 0-7.
inline constexpr uint32_t kSequenceButtons[8] = {0x80,   0x10,   0x40,   0x20,
                                                 0x2000, 0x1000, 0x4000, 0x8000};

// The round's sequence of symbols, ended by kSequenceEnd: the first set for difficulties 0 and
// 1, the second for 2 and above.
const int8_t* sequence_of(uint32_t difficulty, uint32_t round);

// The family's fields beside the common puzzle record (which lends its phase and mark bytes).
struct SequenceState {
  uint16_t position;    // index into the round's sequence
  uint16_t step_timer;  // the show's and the input's
  uint16_t phase_timer;
  uint16_t frame_count;  // 0-10000
  uint16_t round;        // 0-5
  uint16_t slide;        // texture word of the first two sprites
  uint8_t shown;         // the current symbol's sound was played
};

SequenceState& sequence_state();

// The pad words the game reads, the stick directions counted as the pad's, masked to the eight
// buttons.
uint32_t sequence_buttons(uint32_t word);

// The three levels of the game, open to tests: the round machine (0 going on, 1 all rounds won,
// -1 time up), the show (1 when shown) and the input (0 going on, 1 round won, -1 round lost).
int32_t puzzle_sequence_round(PuzzleRecord& record);
int32_t puzzle_sequence_show(PuzzleRecord& record);
int32_t puzzle_sequence_input(PuzzleRecord& record);

// The family's sprites: backdrop 0-3, a shown symbol 4-11, a lit button 12-19.
inline constexpr int kSequenceSpriteCount = 20;
inline constexpr int kSequenceSpriteShown = 4, kSequenceSpriteLit = 12;
extern const PuzzleSprite kSequenceSprites[kSequenceSpriteCount];
