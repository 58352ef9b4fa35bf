/*
 * Picks a costume byte from the game record's options; the object's class decides which character
 * numbers count, and the rest give 0.
 */
#include "game/record/player_variant.h"

#include "game/record/game_record.h"

uint8_t pl_variant_get(const GameObject* object, int32_t character) {
  if (object == nullptr) return 0;
  if (character == 255) character = object->kind;
  const uint8_t* options = game_record().options;
  if (object->class_id == 0) return character >= 0 && character <= 2 ? options[character] : 0;
  if (object->class_id == 1) {
    if (character == 1 || character == 2) return options[character];
    if (character == 7 || character == 8) return options[0];
  }
  return 0;
}
