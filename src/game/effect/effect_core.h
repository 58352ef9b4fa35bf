#pragma once
// The effect core's records: effect-data blobs and their tables, the pooled effect instance, the
// routine table that instance words index, and the one effect manager.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct TextureRecord;
struct GameObject;
struct EffectInstance;

// ---- Effect data ----

inline constexpr uint32_t kEffectBanks = 64;
inline constexpr uint32_t kEffectEntries = 16;
inline constexpr uint32_t kEffectRecords = 32;
inline constexpr uint32_t kEffectStoreSize = 30720;
inline constexpr uint32_t kEffectBank7Size = 2048;
inline constexpr uint8_t kEffectPersistentBankEnd = 7;  // banks 0-6 live for the whole game
inline constexpr uint8_t kEffectSlotBank = 7;           // one slot, overwritten on each load
inline constexpr uint16_t kEffectKeyEmpty = 0xffff;

inline constexpr uint16_t effect_key(uint8_t bank, uint8_t entry) {
  return uint16_t(bank | (entry << 8));
}

// One registered blob; the 16-bit key is bank | entry << 8.
struct EffectDataRecord {
  uint8_t bank;
  uint8_t entry;
  uint16_t pad;
  emu::cptr<uint8_t> data;
  uint32_t words;  // the blob's size / 4
  emu::cptr<TextureRecord> texture;
  uint16_t key() const { return effect_key(bank, entry); }
};
static_assert(sizeof(EffectDataRecord) == 16);

// The head of an effect-data blob (12 bytes at least): word offsets of the image table and of
// frame list 0; further frame lists' offsets follow.
struct EffectBlobHead {
  uint32_t word0;
  uint32_t image_table;  // in words
  uint32_t frame_list0;  // in words
};
static_assert(sizeof(EffectBlobHead) == 12);

inline constexpr uint8_t kFrameLoop = 0x10;

// 4 bytes. A duration of 0 ends the list; a loop record goes back `duration` records.
struct EffectFrameRecord {
  uint16_t image;
  uint8_t duration;
  uint8_t flags;
};
static_assert(sizeof(EffectFrameRecord) == 4);

// 12 bytes; positions in whole texels, texture coordinates and sizes in 1/16 texel.
struct EffectImageRecord {
  int16_t anchor_x, anchor_y;
  uint16_t u, v;
  int16_t width, height;
};
static_assert(sizeof(EffectImageRecord) == 12);

// The head of an effect-description block (chunk type 34); `count` descriptions follow it.
struct EffectDescriptionBlock {
  uint32_t count;
  uint32_t has_colour_animation;
  uint32_t colour_animation;  // byte offset from the block's start
  uint32_t unused;
};
static_assert(sizeof(EffectDescriptionBlock) == 16);

inline constexpr uint32_t kColourAnimationEntrySize = 1032;

// 112 bytes; the head every kind reads, the rest the kind's parameters.
struct EffectDescription {
  uint8_t bank, entry, kind, pad3;
  uint16_t flags;
  uint8_t blend, palette;
  uint32_t colour;
  uint8_t pad12[2];
  uint8_t distance_cull;
  uint8_t pad15;
  Vec4 position;
  uint8_t parameters[80];
};
static_assert(sizeof(EffectDescription) == 112);

// 48 bytes; a bank byte of 0xff ends a list.
struct PlacedEffectRecord {
  uint32_t id;
  float x, y, z;
  uint8_t parameters[32];
};
static_assert(sizeof(PlacedEffectRecord) == 48);

// ---- Instances ----

using EffectRoutine = void (*)(EffectInstance*);
// The one table of effect routines: an instance's update and draw words hold an index into it.
// Id 0 is no routine; a routine gets its id on first use and keeps it for the run. 0 when the
// table is full.
uint32_t effect_routine_id(EffectRoutine routine);
EffectRoutine effect_routine(uint32_t id);

enum EffectFlag : uint16_t {
  kEffectVisible = 0x0001,
  kEffectFrameStep = 0x0002,
  kEffectHoldFirst = 0x0004,
  kEffectMove = 0x0008,
  kEffectFirstMove = 0x0010,
  kEffectBaseMotion = 0x0020,
  kEffectCornerQuad = 0x0040,
  kEffectDrawOption = 0x0100,
  kEffectDistanceCull = 0x0400,
  kEffectFamilyMark = 0x1000,
  kEffectAlwaysUpdate = 0x2000,
  kEffectKillBefore = 0x4000,
  kEffectKillAfter = 0x8000,
};

inline constexpr uint8_t kEffectDrawKinds = 22;

// One pooled effect; lives in console memory. Everything from `flags` on is zero when
// effect_create hands it out, but for what it sets.
struct alignas(16) EffectInstance {
  uint32_t id;
  uint32_t category;
  emu::cptr<EffectInstance> prev, next;
  uint16_t flags;
  uint8_t blend;
  uint8_t palette;
  emu::cptr<TextureRecord> texture;
  emu::cptr<uint8_t> data;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint32_t family_word;
  uint16_t scale;
  uint16_t rotation;
  int16_t depth_bias;
  uint8_t frames_left;
  uint8_t state[4];
  uint32_t buffer;  // console address of the one heap buffer it owns
  uint32_t update;  // effect routine ids
  uint32_t draw;
  emu::cptr<GameObject> owner;
  emu::cptr<GameObject> owner2;
  int16_t angle_x, angle_y, angle_z;
  uint8_t draw_kind;
  uint8_t drawn;
  Vec4 position;
  Vec4 prev_position;
  Vec4 velocity;
  Vec4 acceleration;
  uint8_t parameters[32];
};
static_assert(sizeof(EffectInstance) == 176 && sizeof(EffectInstance) % 16 == 0);

// ---- The manager ----

inline constexpr uint32_t kEffectFamilies = 32;
inline constexpr uint32_t kEffectAreaColours = 5;
inline constexpr uint32_t kEffectGroundTypes = 8;

// The stores and tables that instance and particle words point into: one console record.
struct EffectStores {
  uint8_t data[kEffectStoreSize];
  uint8_t bank7[kEffectBank7Size];
  uint8_t key_index[kEffectBanks * kEffectEntries];
  EffectDataRecord records[kEffectRecords];
  // Family 3's built-in colour-animation entries (references 0-7); the area's follow in its
  // description block.
  uint8_t colour_builtin[8 * kColourAnimationEntrySize];
};

// Per-frame accumulators and counters of the families, with their last-frame copies.
struct EffectFamilyWork {
  uint32_t accumulator, accumulator_last;
  uint8_t level, level_limit;
  uint16_t counter, counter_last;
  uint8_t byte_counter, byte_counter_last;
  uint16_t ground[kEffectGroundTypes], ground_last[kEffectGroundTypes];
  uint32_t frame_word;
  uint8_t frame_bytes[2];
  uint32_t overlay_mask;
  uint32_t glow_colour;
};

// The one effect manager. Nothing 32-bit names it, so it is a host record (its fields in the
// design's order); its stores and its pool live in console memory.
struct EffectManager {
  emu::cptr<uint8_t> persistent_cursor;  // banks 0-6
  emu::cptr<uint8_t> area_cursor;        // banks 8-63
  emu::cptr<EffectInstance> pool;
  float draw_range = 0;
  uint8_t persistent_records = 0;
  uint8_t area_records = 0;
  uint8_t placed_effects = 0;  // pre-roll needed: a placed effect wants warm-up steps
  uint8_t layer_switch = 0;
  uint32_t killed_categories = 0;
  uint32_t hidden_categories = 0;  // instances whose category meets it are not drawn
  uint32_t update_enabled = 0;     // categories that still run in a restricted pass
  uint16_t instance_count = 0;
  emu::cptr<uint8_t> descriptions;
  uint32_t descriptions_size = 0;  // the type-34 chunk's size: colour tables are read inside it
  emu::cptr<uint8_t> colour_animation;
  emu::cptr<uint8_t> description_sub;
  uint16_t preroll_steps = 0;
  uint32_t update_passes = 0;
  uint32_t conditions = 0;
  Vec4 base_velocity{0, 0, 0, 0};  // the wind
  Vec4 base_acceleration{0, 0, 0, 0};
  emu::cptr<EffectInstance> active_head, active_tail, free_head, free_tail;
  EffectFamilyWork work{};
  uint32_t area_colours[kEffectAreaColours] = {};  // read by the spark kinds
  uint32_t families[kEffectFamilies] = {};         // effect routine ids
  emu::cptr<EffectStores> stores;
};
extern EffectManager g_EffectManager;

// The stores, carved in console memory on first use (again after console memory was emptied).
EffectStores* effect_stores();

// ---- What the core asks of the subsystems above it (installed by the game's start-up) ----

// The player's bytes that the frame set-up reads.
struct EffectPlayerView {
  uint8_t type = 0;      // character type
  uint8_t level = 0;     // the level byte the save-point warp stores
  uint32_t status = 0;   // bit 0x80 read
  uint8_t mode = 0;      // the player's mode byte (the active mode item)
  uint32_t setting = 0;  // the game setting word that scales gauge costs
};

struct EffectHooks {
  void (*end_parts)(uint32_t mask) = nullptr;  // ends attached parts whose hit flags meet mask
  bool (*object_exists)(uint8_t cls, uint8_t kind) = nullptr;
  EffectPlayerView (*player)() = nullptr;
};
void effect_set_hooks(const EffectHooks& hooks);
const EffectHooks& effect_hooks();

// ---- Operations ----

// The record of a key (bank low byte, entry high byte), or null when it is not registered.
EffectDataRecord* effect_data_find(uint16_t key);
// Drops banks 8-63 (their records, key-index bytes and the area cursor); each pool build.
void effect_area_data_drop();
// All data tables empty, both cursors at the store's start, the colour-animation table the
// built-in one, every family slot the empty update.
void effect_tables_reset();

EffectInstance* effect_kill(EffectInstance* effect);
void effect_kill_mask(uint32_t mask);
void effect_pool_build(uint32_t count);
// True when `address` is the start of one of the pool's instances: a console address read from an
// instance's parameter bytes names another instance only then.
bool effect_pool_holds(uint32_t address);
uint32_t effect_pool_size_for(uint16_t area);
void effect_noop_update(EffectInstance* effect);

void effect_frame_reset();
void effect_set_draw_range(float range);
void effect_set_preroll_steps(uint16_t steps);

// What the draw kinds read, filled by each draw pass.
struct EffectDrawContext {
  Mat4 view;
  Mat4 projection;
  Vec4 eye;
  float range_sq;
};
extern EffectDrawContext g_EffectDrawContext;

// The draw-kind table (draw kinds 0-21).
extern EffectRoutine const EffectDrawTable[kEffectDrawKinds];
