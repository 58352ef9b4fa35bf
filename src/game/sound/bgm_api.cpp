// The music calls the game's flow, events and states make (their tests double them). They sit
// alone in this file so that a test's doubles replace them whole.
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

void bgm_request(uint32_t command, int32_t volume, int32_t file) {
  SoundManager& m = sound_manager();
  bgm_request_on(m.current_channel, command, volume, file);
  if (file != -1) m.music_id = file;
  if (!(command & kBgmPlay)) m.music_id = file;
}

void bgm_request_other(uint32_t command, int32_t volume, int32_t file) {
  bgm_request_on(sound_manager().current_channel ^ 1u, command, volume, file);
}

int32_t bgm_current_channel() { return sound_manager().current_channel; }
int32_t bgm_other_channel() { return sound_manager().current_channel ^ 1; }
// The work still pending on the channel: its command (bits 0-3) and its fade (bits 4-7), so that
// a caller can wait for a request to be taken up and for a fade to end.
uint32_t bgm_channel_flags(int32_t channel) {
  return uint32_t(sound_manager().channels[channel & 1].flags >> 8);
}
void bgm_select_for_area() { bgm_select_music(); }

void bgm_area_flags(int32_t area, uint32_t bits, int32_t set) {
  bgm_area_flags_set(uint16_t(area), bits, set);
}

void bgm_area_flags_clear() { bgm_flags_reset(); }
void bgm_event_stop() { bgm_event_stop_music(); }
void bgm_event_apply(int32_t skipped) { bgm_event_apply_music(skipped); }
// The map page opens on the map kind of the area: its row's group key in the music table.
uint32_t snd_area_map_value(uint16_t area_code) {
  const int32_t group = bgm_area_group(area_code);
  return group < 0 ? kNoAreaMapValue : uint32_t(group);
}
