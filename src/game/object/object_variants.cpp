/*
 * Looks up a character's variant in a player block, where 255 means the block's own character,
 * mode 1 sends characters 7 and 8 to entry 0, and unmatched cases give 0.
 */
#include "game/flow/progress.h"
#include "game/object/object_services.h"

uint8_t pl_variant_get(const PlayerBlock* block, int32_t character) {
  if (block == nullptr) return 0;
  if (character == 255) character = block->character;
  if (block->mode == 0) return character >= 0 && character <= 2 ? block->variant[character] : 0;
  if (block->mode == 1) {
    if (character == 1 || character == 2) return block->variant[character];
    if (character == 7 || character == 8) return block->variant[0];
  }
  return 0;
}
