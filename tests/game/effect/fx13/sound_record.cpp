/*
 * Takes the place of the sound services: se_request appends each id to the one list that sounds()
 * returns, and the other calls do nothing.
 */
#include "sound_record.h"

#include "game/sound/sound_services.h"

void se_request(uint32_t id, int32_t, const void*, uint32_t, int32_t, uint8_t, int32_t) {
  fxtest::sounds().push_back(id);
}
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}

namespace fxtest {
std::vector<uint32_t>& sounds() {
  static std::vector<uint32_t> s;
  return s;
}
}  // namespace fxtest
