// The sound manager's effect requests and stops, recorded.
#include "em1dfx_fixture.h"
#include "game/sound/sound_services.h"

namespace em1dtest {
// Records sound requests and stops as rows in two function-static lists, which start empty and
// last for the whole run.
std::vector<Sound>& sounds() {
  static std::vector<Sound> s;
  return s;
}
std::vector<Sound>& stops() {
  static std::vector<Sound> s;
  return s;
}
}  // namespace em1dtest

void se_request(uint32_t id, int32_t param, const void* source, uint32_t flags, int32_t, uint8_t,
                int32_t) {
  Vec4 at{};
  // The position is copied at the call, so a source that moves later leaves the row unchanged.
  if (source) at = *static_cast<const Vec4*>(source);
  em1dtest::sounds().push_back({id, uint32_t(param), flags, at});
}
void se_stop(uint32_t id, int32_t param) {
  em1dtest::stops().push_back({id, uint32_t(param), 0, Vec4{}});
}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}
