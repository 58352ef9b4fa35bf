// The sound manager's effect requests, recorded.
#include "fx12_fixture.h"
#include "game/sound/sound_services.h"

namespace fx12test {
std::vector<SoundCall> g_sounds;
}  // namespace fx12test

// Keeps id, param and source in call order; the other arguments are dropped.
void se_request(uint32_t id, int32_t param, const void* source, uint32_t, int32_t, uint8_t,
                int32_t) {
  fx12test::g_sounds.push_back({id, param, source});
}
// Stops and pauses leave no trace in g_sounds.
void se_stop(uint32_t, int32_t) {}
void se_stop_voices(int32_t, int32_t) {}
void se_pause_control(int32_t) {}
void se_track_mark_item(int32_t) {}
