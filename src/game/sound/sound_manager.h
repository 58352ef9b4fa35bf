#pragma once
// The sound manager: the frame's sound-effect requests and stops, the 48 voices they play on,
// the delayed echo slots and the listener, turned once a frame into the driver's play block.
// One record in console memory; its words that point are console addresses.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

inline constexpr uint32_t kSeRequests = 64;
inline constexpr uint32_t kSeStops = 64;
inline constexpr uint32_t kSeVoices = 48;
inline constexpr uint32_t kSeVoicesPerCore = 24;
inline constexpr uint32_t kSeBanks = 32;
inline constexpr uint32_t kSeDelayedSlots = 4;
inline constexpr uint32_t kSeEntryBytes = 16;
inline constexpr uint32_t kSeCurveRows = 32;
inline constexpr uint32_t kSeCurveRowBytes = 20;
inline constexpr uint32_t kSeCurveBytes = kSeCurveRows * kSeCurveRowBytes;
inline constexpr uint32_t kSeNoSound = 0xffffffff;

// Request flags.
inline constexpr uint32_t kSeNoPosition = 0x1;
inline constexpr uint32_t kSeCoarseOption = 0x2;
inline constexpr uint32_t kSeUpdate = 0x4;
inline constexpr uint32_t kSeSilent = 0x8;
inline constexpr uint32_t kSeEcho = 0x10;
inline constexpr uint32_t kSeLevels = 0x20;
inline constexpr uint32_t kSeVelocityA = 0x40;
inline constexpr uint32_t kSeVelocityB = 0x80;
inline constexpr uint32_t kSePriorityBit26 = 0x100;
inline constexpr uint32_t kSeVoiceOffset = 0x200;

// Pause flags.
inline constexpr uint32_t kSePaused = 0x1;
inline constexpr uint32_t kSeLocked = 0x10;

// The sound-manager half of a bank slot (72 bytes; the bank load fills it).
struct SeBankRecord {
  uint8_t reserved[8];
  uint32_t entry_table;  // the slot's entry-table area in main memory
  uint32_t entry_table_size;
  uint32_t part_a, part_b, part_c;
  uint8_t key[3];  // the sound id's bits 0-23; 0xff 0xff 0xff when failed or unregistered
  int8_t slot;
  uint8_t kind;  // 1 static, 2 dynamic
  uint8_t pad[3];
  uint32_t body_units;
  uint32_t header_buffer;
  uint32_t header_size;
  uint32_t sound_address;
  uint32_t body_size;
  uint32_t preamble_size;
  uint32_t chunk_words[3];
};
static_assert(sizeof(SeBankRecord) == 72);

struct SeRequest {
  Vec4 position;
  uint32_t id;
  uint32_t param;
  uint32_t flags;
  uint8_t is_new;
  uint8_t bank;
  int8_t option;
  int8_t spare;
  uint32_t level;  // right in bits 0-15, left in bits 16-31
  uint32_t reserved0;
  uint32_t priority;
  uint32_t reserved1;
  int32_t velocity;
  uint32_t reserved2;
  uint32_t key_mask[2];
  uint32_t entry_table;  // console address
  uint32_t bank_record;  // console address, 0 when no bank matched
  float cut_off;
  uint32_t reserved3;
};
static_assert(sizeof(SeRequest) == 80);

struct SeStop {
  uint32_t id;
  uint32_t param;
};

struct SeVoiceRecord {
  Vec4 position;
  uint32_t id;
  uint32_t param;
  uint32_t flags;
  uint8_t bank;
  uint8_t priority;
  uint8_t unused0;
  uint8_t busy;
  float previous_distance;
  float previous_change;
  float cut_off;
  uint8_t program;
  uint8_t tone;
  uint8_t volume_mode;
  uint8_t positional;
  uint8_t voice_index;
  int8_t random_coarse;
  int8_t random_fine;
  int8_t doppler_coarse;
  int8_t doppler_fine;
  uint8_t guard;
  uint8_t curve_class;
  uint8_t unused1[9];
};
static_assert(sizeof(SeVoiceRecord) == 64);

struct SeVoiceCommand {
  uint16_t right;
  uint16_t left;
  int8_t fine;
  int8_t coarse;
  uint8_t pan;
  uint8_t voice;  // 255: no command for this voice
  uint8_t bank;
  uint8_t program;
  uint8_t tone;
  uint8_t voice_index;
  uint8_t velocity;
  uint8_t volume_mode;
  uint8_t positional;
  uint8_t pad;
};
static_assert(sizeof(SeVoiceCommand) == 16);

// The 800-byte block of the driver's commands: eight header words, then one voice command a
// voice. Words 2 and 3 carry the small commands' arguments, 6 and 7 the play block's key masks.
struct SeVoiceBlock {
  uint32_t header[8];
  SeVoiceCommand voices[kSeVoices];
};
static_assert(sizeof(SeVoiceBlock) == 800);

struct SeDelayedSlot {
  uint32_t id;  // 0: free
  uint32_t param;
  uint16_t right;
  uint16_t left;
  uint8_t row;
  uint8_t step;
  uint8_t percent;
  uint8_t wait;
};
static_assert(sizeof(SeDelayedSlot) == 16);

// One music channel's command record (12 bytes).
struct BgmChannel {
  uint32_t counter;
  int32_t file;    // 0xffff or -1: none
  int16_t volume;  // 0 full, -500 the fade floor, -999 silent
  uint16_t flags;  // bits 0-3 state (1 playing, 2 paused), 4 started at the floor, 8-11 command, 12-15 fade
};
static_assert(sizeof(BgmChannel) == 12);
inline constexpr uint32_t kBgmFlagBlockBytes = 288;
inline constexpr uint32_t kBgmAreaRows = 272;

struct SoundManager {
  SeBankRecord banks[kSeBanks];
  uint32_t entry_tables[kSeBanks];
  SeRequest requests[kSeRequests];
  SeStop stops[kSeStops];
  SeVoiceRecord voices[kSeVoices];
  SeDelayedSlot delayed[kSeDelayedSlots];
  SeVoiceBlock block;
  SeVoiceBlock small_block;  // the small commands' block
  Vec4 fixed_point;          // the listener of codes 2, 128 and 129
  emu::cptr<Vec4> listener_position;
  emu::cptr<Vec4> listener_target;
  emu::cptr<Vec4> listener_origin;
  uint32_t curves;  // console address of the 640-byte curve table, 0 for none
  uint32_t distance_scale = 10000;
  float doppler_factor = 10.0f;
  uint32_t dynamic_mask[2] = {0xffff00, 0xffffff};
  uint32_t stop_mask[2];
  uint32_t playing_mask[2];
  uint32_t status_copy[4];
  uint32_t last_result;
  uint32_t pause_flags;
  uint16_t stride = 6;
  uint16_t candidates = 24 / 6;
  uint8_t request_count;
  uint8_t stop_count;
  uint8_t master = 240;
  uint8_t volume_b;
  uint8_t volume_c;
  uint8_t doppler_off;
  uint8_t listener_code;
  uint8_t player_listener;
  uint8_t effects_option = 1;
  uint8_t surface_layer;
  uint8_t pad[2];
  // The dynamic bank stack: the next slot, the units left and the next sound-memory address.
  uint32_t next_dynamic_slot = 8;
  uint32_t dynamic_budget = 0x14500;
  uint32_t dynamic_address = 0xb0000;
  uint8_t curve_area[kSeCurveBytes];
  // The bank load: the pending slot (-1 none), its step, the sound-side buffers.
  int32_t load_slot = -1;
  uint32_t load_step;
  uint32_t header_buffers[kSeBanks];
  uint32_t staging_buffer;
  uint32_t second_buffer;
  uint32_t entry_areas;  // 32 areas of 1792 bytes in main memory
  SeVoiceBlock registration;  // the 0x09 block: the registration record, then zeros
  // The area's ambient list (32 records of 48 bytes), 0 for none.
  uint32_t ambient;
  // The motion-key sound table: four kind lists of {motion set, list} pairs ended by a motion
  // set of -1; each list {key, entries} pairs ended by -1; six 12-byte entries {id, flags,
  // joint}. The joint surface tables: 12-byte records {id, (not read), joint}, motion x 2 + key.
  uint32_t motion_key_lists[4];
  uint32_t joint_tables[2];
  uint32_t joint_counts[2];
  uint32_t builtin_end_pair[2];  // the program's own lists: an end pair alone
  // Music: the two channels, the current one, the music playing, the event music's progress.
  BgmChannel channels[2];
  uint8_t current_channel;
  uint8_t event_step;
  uint8_t music_option = 1;  // 1: music on
  uint8_t pad2;
  int32_t music_id = -1;
  uint32_t event_flags;  // 1 other channel waits, 0x10 current waits, bit 31 applied
  uint8_t flag_block[kBgmFlagBlockBytes];
};

// Carved in console memory on first use (and again after a memory reset), with its defaults.
SoundManager& sound_manager();

// What the sound manager reads of the world above it; the program's start-up installs it.
struct SoundWorldLink {
  // Console address of the player's position in the game record, 0 for none.
  uint32_t (*player_position)() = nullptr;
  // The special number (0-3) of the first special zone the segment a-b crosses, -1 for none.
  int32_t (*zone_flagged_at)(const Vec4& a, const Vec4& b) = nullptr;
  // (material << 16) | 0x0a0f of the area zone under a point, 0 for none.
  uint32_t (*material_at)(const Vec4& point) = nullptr;
  // The current area code, the player's character type and the event player's bytes (e in the
  // low byte: the story state; s in the next: the music sub-key).
  uint16_t (*area_code)() = nullptr;
  uint8_t (*character_type)() = nullptr;
  uint32_t (*event_bytes)() = nullptr;
};
void se_set_world_link(const SoundWorldLink& link);

void se_frame_send();
void se_set_listener(int32_t code);
void se_set_voice_stride(uint32_t n);
void se_set_dynamic_voices(uint32_t mask0, uint32_t mask1);
void se_set_doppler_factor(uint32_t n);
void snd_set_volumes(int32_t effects, int32_t b, int32_t c);
void snd_set_output_mode(int32_t mode);
// levels: right in bits 0-15, left in bits 16-31.
void se_delayed_add(const SeRequest& request, uint32_t levels, uint32_t row);
void se_status_query();
void se_set_flag30();
void se_cancel_requests();
// The 12-bit yaw from one point to another.
int32_t se_angle_to(const Vec4& from, const Vec4& to);
void se_play_fixed(int32_t value);
// The driver's start-up and the small driver settings.
void snd_load_driver();
void snd_core_effect_set(int32_t core, int32_t type, int32_t depth_left, int32_t depth_right);
void snd_dsp_config(uint32_t core0, uint32_t core1);
void snd_reserve_voices(uint32_t mask0, uint32_t mask1);
// The sequencer commands (0x17-0x1a), which the driver takes and ignores.
void snd_seq_control(uint32_t slot, int32_t action, uint32_t value);

// Bank loads (the chunk dispatch's steps).
int32_t se_bank_prepare(uint32_t chunk_size, const uint8_t* key, uint32_t data, int32_t dynamic);
int32_t se_bank_step();
void se_ambient_install(uint32_t list);
void se_ambient_update();
void snd_settings_apply(uint32_t data);
inline constexpr uint32_t kSeEntryAreaBytes = 0x700;
inline constexpr uint32_t kSeHeaderBytes = 0x2000;
inline constexpr uint32_t kSePieceBytes = 0x4000;
inline constexpr uint32_t kSeAmbientRecords = 32;
inline constexpr uint32_t kSeAmbientBytes = kSeAmbientRecords * 48;
inline constexpr uint32_t kSeSettingsBytes = 16 + kSeCurveBytes;

// Music (the channels' service and the area and event music).
void bgm_service();
void bgm_request_on(uint32_t channel, uint32_t flags, int32_t volume, int32_t file);
int32_t bgm_area_music(uint16_t area);
int32_t bgm_area_variant(uint16_t area, uint32_t n);
int32_t bgm_area_group(uint16_t area);
void bgm_mark_group(uint16_t key);
uint32_t bgm_area_flags_set(uint16_t area, uint32_t bits, int32_t set);
uint32_t bgm_area_flag_byte(uint16_t area);
void bgm_volume_restore();
void bgm_mute_all();
void bgm_select_music();
void bgm_flags_reset();
void bgm_event_stop_music();
void bgm_event_apply_music(int32_t mode);

// The frame's steps, for the send and its tests.
void se_bind_requests();
void se_process_requests();
void se_delayed_run();
// The level pair of a source for a voice (the volume law): left in bits 16-31.
uint32_t se_voice_volume_pan(const Vec4& source, SeVoiceRecord& voice, uint32_t curve_class);
