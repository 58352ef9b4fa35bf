#pragma once
// The puzzle screen: in-area mode 10 calls it every frame while the mode runs. It fades the
// world out, loads the puzzle type's picture and sprites, runs the type's handler until it
// reports, fades back and ends the mode.
#include <cstdint>

// Per type 1-9: the data file loaded into memory area 5 and the texture id of its sprite sheet
// in VRAM area 7. Types 10 and 11 load nothing.
struct PuzzleResource {
  uint16_t file;
  uint16_t zero;
  uint32_t texture;
};
static_assert(sizeof(PuzzleResource) == 8);
inline constexpr uint8_t kPuzzleLoadedTypes = 10;  // entries 0-9, entry 0 empty
extern const PuzzleResource PuzzleResourceTable[kPuzzleLoadedTypes];

// What the screen calls of the resource manager, registered by the program's start: the
// request of a file into memory area 5 (the area reset to its base first) and the area's base.
struct PuzzleLoadServices {
  int32_t (*request_area5)(int32_t file) = nullptr;
  uint32_t (*area5_base)() = nullptr;
};
void puzzle_set_load_services(const PuzzleLoadServices& services);

// Always 0; ends the mode itself.
int32_t puzzle_screen();
