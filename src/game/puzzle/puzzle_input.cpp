/*
 * Plays puzzle sounds without a source and accepts an area as a challenge area only when its code
 * has every bit of 0xbb0 set.
 */
#include "game/puzzle/puzzle_input.h"

#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {
constexpr uint16_t kChallengeAreaBits = 0xbb0;
}

void puzzle_sound(uint32_t id) { se_request(id, 0, nullptr, 0, 0, 0, 0); }

bool puzzle_in_challenge_area() {
  return (area_current_code() & kChallengeAreaBits) == kChallengeAreaBits;
}
