#pragma once
// Services of the sound manager: loaded chunks (console addresses), sound effects and music.
#include <cstdint>

struct ResourceChunkHeader;

// The area's ambient list (32 records of 48 bytes) and sound settings (a word, then the 640
// bytes of distance curves from +16): a chunk shorter than that counts as none.
inline constexpr uint32_t kSeAmbientChunkBytes = 1536;
inline constexpr uint32_t kSndSettingsChunkBytes = 656;
void se_ambient_set(uint32_t data, uint32_t size);
void snd_area_settings_load(uint32_t data, uint32_t size);
// Starts a bank transfer: the slot, or -1 when the bank does not fit. se_bank_load then steps
// it: 1 while it is in progress, 0 when done (or nothing loads), -1 when the driver refused the
// body (the load ends there).
int32_t se_bank_transfer(const ResourceChunkHeader* header, uint32_t data, int32_t dynamic);
int32_t se_bank_load();
// The driver's wait step between bank-load steps.
void snd_driver_wait();

// The sound manager's command switch: 0 initialise, 1 allocate the transfer buffers, 2 re-set,
// 3 reset music, 4 area reset, 5 clear voices.
void snd_control(int32_t command);
// Creates the two stream channel handles and resets their state.
void stream_init(int32_t mode);
// Last step of the frame: the two music channels' command records.
void bgm_channel_update();
// Last step of the frame end: kept loops, this frame's effect requests, the music service.
void snd_frame();

struct Vec4;

// Sound effects. source is the object, the position or null, as the flags say.
void se_request(uint32_t id, int32_t param, const void* source, uint32_t flags, int32_t volume,
                uint8_t byte, int32_t value);
// Stops every voice started with that request pair.
void se_stop(uint32_t id, int32_t param);
void se_stop_voices(int32_t a, int32_t b);
struct Model;
// The sounds of a motion's keys: for each of bits 15 down to 10 of key_flags, entry 0 to 5 of
// the entry list of the motion set's key (its low 16 bits compared), at the entry's joint of the
// model. kind: bits 0-7 the kind list (0 the player, 1 companions, 2 enemies, 3 room
// characters), bit 31 lets an entry's echo flags through. param: the requests' owner (the
// object's console address).
void se_request_motion_key(uint32_t kind, int32_t unused, int32_t motion_set, int32_t param,
                           const Model* model, uint32_t key_flags, int32_t key);
// The surface sound of a joint record (motion x 2 + key of the kind's table: 0 enemies by kind
// and foot, 1 room characters by kind and joint set).
void se_request_joint_surface(int32_t kind, int32_t motion, int32_t key, int32_t param,
                              const Model* model);
// A footstep-style sound of the surface under the position: flags bits 0-7 the step kind (a
// character type), 0x100 or 0x200 to play at all (0x100 the next entry), 0x10000 without the
// material rules.
void se_request_surface(uint32_t flags, const Vec4* position, int32_t param);
// 0 pause, 1 resume unless locked, 16 pause and lock, 17 resume.
void se_pause_control(int32_t command);
// Marks the track-table entries that name the item kind.
void se_track_mark_item(int32_t kind);

// Music commands: 0x800 load, 0x400 play, 0x200 stop.
inline constexpr uint32_t kBgmLoad = 0x800, kBgmPlay = 0x400, kBgmStop = 0x200;
void bgm_request(uint32_t command, int32_t volume, int32_t file);
void bgm_request_other(uint32_t command, int32_t volume, int32_t file);
int32_t bgm_current_channel();
int32_t bgm_other_channel();
// The channel's pending command (bits 0-3) and fade (bits 4-7, the state nibble 0xf0 the
// callers wait on).
uint32_t bgm_channel_flags(int32_t channel);
void bgm_select_for_area();
void bgm_area_flags(int32_t area, uint32_t bits, int32_t set);
void bgm_area_flags_clear();
// The per-area music flag block (288 bytes) into or out of a save block.
inline constexpr uint32_t kBgmAreaFlagBytes = 288;
void bgm_area_flags_save(uint8_t* block);
void bgm_area_flags_load(const uint8_t* block);
void bgm_event_stop();
// Non-zero while the event music still changes.
int32_t bgm_event_step();
// skipped: 1 when the event was skipped.
void bgm_event_apply(int32_t skipped);
// The map value of an area; kNoAreaMapValue when it has none.
inline constexpr uint32_t kNoAreaMapValue = 0xffff;
uint32_t snd_area_map_value(uint16_t area_code);

// Stops both music streams and un-pauses them.
void stream_stop_all();
void stream_stop(int32_t channel);
bool stream_is_playing(int32_t channel);
bool stream_is_ready(int32_t channel);

// The movie-sound setting, written by the options menu, read by the movie playback.
extern uint8_t MovieSoundByte;
