// The sound manager's effect requests, recorded by id.
#include "fx04_fixture.h"
#include "game/sound/sound_services.h"

namespace fx04test {
std::vector<uint32_t> g_sounds;
}  // namespace fx04test

void se_request(uint32_t id, int32_t, const void*, uint32_t, int32_t, uint8_t, int32_t) {
  fx04test::g_sounds.push_back(id);
}
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}
