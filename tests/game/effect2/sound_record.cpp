// The sound manager's effect requests, recorded.
#include "fx2_fixture.h"
#include "game/sound/sound_services.h"

namespace fx2test {
std::vector<Sound>& sounds() {
  static std::vector<Sound> s;
  return s;
}
}  // namespace fx2test

void se_request(uint32_t id, int32_t, const void* source, uint32_t, int32_t, uint8_t, int32_t) {
  // Only the id and the place are kept, the other five arguments going unrecorded, and a request
  // with a null source is still pushed, with the value-initialised position.
  Vec4 at{};
  if (source) at = *static_cast<const Vec4*>(source);
  fx2test::sounds().push_back({id, at});
}
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}
