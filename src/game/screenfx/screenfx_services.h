#pragma once
// The screen filter (screen shakes and the three overlay passes) and the post-effect module list:
// sixteen full-screen modules that areas, events, menus and objects add, find and switch, and
// that the area's effect-set chunk (type 43) replaces.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

// ---------------------------------------------------------------------------------------------
// Post-effect modules.

enum ScreenEffectKind : uint8_t {
  kScreenEffectNone,
  kScreenEffectBase,
  kScreenEffectEdgeDetect,
  kScreenEffectDepthOfField,
  kScreenEffectFocus,
  kScreenEffectGradationFog,
  kScreenEffectAntiFlicker,
  kScreenEffectDirectionalGlow,
  kScreenEffectStarGlare,
  kScreenEffectBloomGlare,
  kScreenEffectEdgeAntialiase,
  kScreenEffectRandomNoise,
  kScreenEffectLightScattering,
  kScreenEffectLightGlare,
  kScreenEffectLensFlare,
  kScreenEffectBloomGlow,
  kScreenEffectColorCorrection,
  kScreenEffectHeatHaze,
  kScreenEffectWater,
  kScreenEffectProceduralMist,
  kScreenEffectKinds  // 20: the names' count; kinds 1-19 have defaults
};
extern const char* const ScreenEffectKindNames[kScreenEffectKinds];

// Module flags.
inline constexpr uint16_t kScreenEffectPaused = 0x10;
inline constexpr uint16_t kScreenEffectKindDefault = 0x20;
inline constexpr uint16_t kScreenEffectNoCall = 0x800;
inline constexpr uint16_t kScreenEffectRebuildEachFrame = 0x1000;
inline constexpr uint16_t kScreenEffectByCode = 0x2000;

// One module slot, 512 bytes, laid out as effect-set chunks of the current format store it.
// Its kind parameters are reached by their byte offset in the record (16-511).
struct ScreenEffectModule {
  uint8_t kind;         // 0: free slot
  uint8_t pass;         // draw pass 0-16: the ordering-table layer
  uint8_t priority;     // order within the pass; scripts also tell modules of a kind apart by it
  uint8_t enable;       // 1 drawn, 0 skipped
  uint16_t flags;       // kScreenEffect* flags
  uint16_t word_count;  // parameter words from offset 16 that the checksum covers
  uint32_t checksum;    // of the parameters the last drawn frame
  uint32_t cache;       // console address of the module's cache record, 0 when none
  uint8_t params[496];

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  template <typename T>
  T at(uint32_t offset) const {
    T v;
    std::memcpy(&v, bytes() + offset, sizeof v);
    return v;
  }
  template <typename T>
  void put(uint32_t offset, T v) {
    std::memcpy(bytes() + offset, &v, sizeof v);
  }
};
static_assert(sizeof(ScreenEffectModule) == 512 && offsetof(ScreenEffectModule, params) == 16);

// COLOR CORRECTION's two fade bytes, which the game over and the item-get screen drive.
inline constexpr uint32_t kColorCorrectionFadeAt = 104;
inline void screfc_colour_fade_set(ScreenEffectModule* m, uint8_t v) {
  m->bytes()[kColorCorrectionFadeAt] = m->bytes()[kColorCorrectionFadeAt + 1] = v;
}

inline constexpr uint32_t kScreenEffectSlots = 16;
inline constexpr uint32_t kScreenEffectCacheRecords = 18;
inline constexpr uint32_t kScreenEffectDeferredFrees = 128;

// A module's recorded packet: one block per frame buffer and the units patched every frame.
struct ScreenEffectCacheRecord {
  uint32_t block[2];  // console addresses, per frame buffer; the record is free while both are 0
  uint32_t patched;   // block being patched this frame
  uint16_t block_qwords;
  uint16_t patch_count;
  uint16_t patches[504];
};
static_assert(sizeof(ScreenEffectCacheRecord) == 1024);

// The drawing's packet state (console addresses): the open GIF tag (open while its register
// list is not 0), the DMA tag of the running segment, the pass chain's first tag, the cursor and
// the record being recorded or patched. `limit` is the end of the buffer being written; a write
// that would pass it is dropped and marks the state overflowed.
struct ScreenEffectPacketState {
  uint32_t reglist[2];
  uint32_t nreg, flg, gif_tag;
  uint32_t dma_tag;
  uint32_t chain_first;
  uint32_t cursor;
  uint32_t record;
  uint32_t limit;
  uint32_t overflowed;
};

// The one module list, in console memory (32-bit words of other records point to its modules).
struct ScreenEffectList {
  ScreenEffectModule slots[kScreenEffectSlots];
  ScreenEffectCacheRecord cache[kScreenEffectCacheRecords];
  uint32_t work_buffer;
  uint32_t deferred_free[2][kScreenEffectDeferredFrees];
  uint32_t deferred_count[2];
  ScreenEffectPacketState packet;
  ScreenEffectPacketState saved;
  uint32_t buffer_index;
  uint32_t lookup_table;  // GS block of the colour lookup table
  uint32_t glare_scissor_top, glare_scissor_height, glare_scissor_width;
  // Slots whose LIGHT GLARE counts were clamped and reported: rim count in bits 0-15, curve
  // count in bits 16-31.
  uint32_t glare_clamp_reported;
};

// The list, carved in console memory on first use (again after console memory is emptied); null
// when the static region is full.
ScreenEffectList* screfc_list();

// Clears the record, gives it the kind and its defaults (kinds outside 1-19 keep only kind,
// enable 1 and zeros).
void screfc_module_init(ScreenEffectModule* module, uint8_t kind);
// The list reset at area load, area exit and game end: BASE, and EDGE ANTIALIASE in most areas.
void screfc_reset();
// Once per in-area frame: the enabled modules in their passes, pass p linked into ordering-table
// layer p. The 16-byte units written, 0 when nothing was drawn.
int32_t screfc_draw();
// The first module of the kind after the given one (null: from slot 0), or null.
ScreenEffectModule* screfc_find_module(int32_t kind, ScreenEffectModule* after);
// The first free slot with the kind's defaults, flagged as added by code when by_code is not 0;
// null when all sixteen are used.
ScreenEffectModule* screfc_add_module(int32_t kind, int32_t by_code);
void screfc_remove_module(ScreenEffectModule* module);
// The used slots (room for 16 in out), ordered by pass, then priority; their count.
int32_t screfc_list_modules(ScreenEffectModule** out);
// An effect-set chunk (type 43) of `size` bytes at console address `data`.
void screfc_load_set(uint32_t data, uint32_t size);

// ---------------------------------------------------------------------------------------------
// Post-effect drawing: the pass packet, the recorded module packets and their releases.

struct HeapAllocator;
// Where the drawing takes its work buffer and the recorded blocks: the game heap (null: nothing
// is drawn).
using ScreenEffectHeapSource = HeapAllocator* (*)();
void screfc_set_heap_source(ScreenEffectHeapSource source);

inline constexpr uint32_t kScreenEffectPasses = 17;
inline constexpr uint32_t kScreenEffectPatches = 504;

// One module of a pass: released and recorded again when its checksummed words changed, then
// patched and called.
void screfc_module_prepare(ScreenEffectModule* module);
// Keeps the open GIF tag when all four match it; otherwise closes it and opens a new one.
void screfc_gif_tag(uint32_t flg, uint32_t nreg, uint32_t reglist_lo, uint32_t reglist_hi);
// One A+D pair at the cursor, under the open A+D tag.
void screfc_ad(uint8_t reg, uint64_t value);
// Writes the open GIF tag's NLOOP from the data after it, with EOP when eop is not 0.
void screfc_gif_close(int32_t eop);
// Ends the running segment; a layer 0-16 also ends the chain and links it there, -1 keeps it open.
void screfc_pass_submit(int32_t layer);
// Starts recording into the work buffer for the record (null: the first free one); 0 when none.
int32_t screfc_cache_begin(ScreenEffectCacheRecord* record);
// The record with this buffer's block of the recorded packet, or null (nothing recorded, or no
// block).
ScreenEffectCacheRecord* screfc_cache_end();
void screfc_cache_call(ScreenEffectCacheRecord* record);
// Queues the record's blocks for freeing in the next draw of their buffers; the record is free.
void screfc_cache_release(ScreenEffectCacheRecord* record);
void screfc_cache_release_all();
// The restore block every pass ends with, then the identity lookup table.
void screfc_pass_setup();
// 256 colours uploaded as the lookup table at the GS block, in the GS storage order.
void screfc_upload_clut(uint32_t block, const uint32_t* colours);
// The GS size code of a length: the smallest k with 2^k >= n, 0 above 4096.
uint32_t screfc_log2_size(uint32_t n);
// The record of a module's cache word (a console address), null for 0 or no record.
ScreenEffectCacheRecord* screfc_record_of(uint32_t address);

// LIGHT GLARE: records the packet, then rewrites its positions each frame.
void screfc_light_glare_prepare(ScreenEffectModule* module);
void screfc_build_light_glare(ScreenEffectModule* module);
// The A+D pair at the current record's next patch position.
void screfc_patch_next(uint8_t reg, uint64_t value);
// The brightness curve through n (value, key) points as 256 grey lookup-table words; n below 2
// leaves the table as it is.
void screfc_curve_table(uint32_t* table, const uint8_t* values, const uint8_t* keys, int32_t n);

// The LIGHT GLARE module (kind 13) as its owner fills it, at the record's own byte positions:
// the enable byte, the glow's centre, its two colour words (alpha in the top byte), its size,
// ray and fade bytes, and its blend values.
struct LightGlareModule {
  uint8_t head[3];
  uint8_t enable;
  uint8_t spare0[12];
  Vec4 position;
  uint32_t colour;
  uint32_t colour2;
  float size;
  uint8_t spare1[8];
  uint8_t ray_a, ray_b;
  uint8_t spare2[14];
  uint8_t fade_a, fade_b;
  uint8_t spare3[14];
  uint32_t word54;
  uint32_t spare4;
  uint32_t rays;
  uint32_t word60;
  float blend[4];
  uint32_t spare5;
  uint32_t mode;
};
static_assert(
    offsetof(LightGlareModule, enable) == 0x03 && offsetof(LightGlareModule, position) == 0x10 &&
    offsetof(LightGlareModule, colour) == 0x20 && offsetof(LightGlareModule, colour2) == 0x24 &&
    offsetof(LightGlareModule, size) == 0x28 && offsetof(LightGlareModule, ray_a) == 0x34 &&
    offsetof(LightGlareModule, fade_a) == 0x44 && offsetof(LightGlareModule, word54) == 0x54 &&
    offsetof(LightGlareModule, rays) == 0x5c && offsetof(LightGlareModule, word60) == 0x60 &&
    offsetof(LightGlareModule, blend) == 0x64 && offsetof(LightGlareModule, mode) == 0x78);
static_assert(sizeof(LightGlareModule) <= sizeof(ScreenEffectModule));
inline LightGlareModule* light_glare_of(ScreenEffectModule* m) {
  return reinterpret_cast<LightGlareModule*>(m);
}

// ---------------------------------------------------------------------------------------------
// The screen filter.

inline constexpr uint32_t kFilterColourFill = 0x2;
inline constexpr uint32_t kFilterDepthBlur = 0x8;
inline constexpr uint32_t kFilterAfterimage = 0x20;
inline constexpr uint32_t kFilterShaking = 0x40;
inline constexpr uint32_t kShakeSlots = 16;
inline constexpr uint16_t kShakeAmplitudeMax = 0x4000;

struct ScreenShakeSlot {
  uint16_t active;
  uint16_t x_amplitude, y_amplitude;  // 8.8 fixed point
  int16_t remaining, duration;        // -1: endless
};
static_assert(sizeof(ScreenShakeSlot) == 10);

struct ScreenFilter {
  uint32_t flags;
  const Vec4* origin;  // world position the depth-blur layers are measured from (x, y, z)
  float near_start, near_end;
  float far_start, far_end;
  uint16_t reduced_width, reduced_height;
  uint8_t layer_set;  // DepthLayerSet index
  uint8_t fill_mode;  // 0 mix, 1 subtract
  uint8_t fill_r, fill_g, fill_b;
  uint8_t fill_strength;
  uint8_t afterimage_strength;
  ScreenShakeSlot slots[kShakeSlots];
  uint8_t sign_mode;  // bit 0: x offset positive, bit 1: y offset positive
};
extern ScreenFilter g_ScreenFilter;

// The depth blur's layer lists: (layer alpha, alpha in front of the layer) pairs, nearest first.
struct DepthLayerPair {
  uint8_t alpha, front;
};
struct DepthLayerList {
  const DepthLayerPair* pairs;
  uint32_t count;
};
struct DepthLayerSet {
  DepthLayerList near_list, far_list;
};
extern const DepthLayerSet DepthLayerSets[2];

// A shake of the whole picture in one of the 16 slots; frames 0 shakes until stopped.
void screfc_shake_request(uint8_t mode, uint16_t x_amplitude, uint16_t y_amplitude, int16_t frames);
// One frame of a slot: its offsets, false when it ended (and was freed).
bool screfc_shake_slot_step(ScreenShakeSlot& slot, int16_t& x, int16_t& y);
// One frame of all slots: the signed offsets of this frame.
void screfc_shake_update(int16_t& x, int16_t& y);
// Before the tasks: the shake offsets into display offset C.
void screfc_shake_apply();
// Frees all 16 slots and ends the shake.
void screfc_shake_stop();
// All overlays off and no shake.
void screfc_filter_reset();
// After the primitive lists of layers 12, 6 and 9: the enabled overlay passes in one packet,
// linked into layer 15 ahead of the 2D overlay list.
void screfc_filter_frame();

void screfc_colour_fill_set(uint8_t mode, uint8_t r, uint8_t g, uint8_t b, uint8_t strength);
void screfc_colour_fill_off();
void screfc_pass3_set(uint8_t strength);
void screfc_pass3_off();
void screfc_image_pass_set(const Vec4* origin, float near_start, float near_end, float far_start,
                           float far_end, uint16_t reduced_width, uint16_t reduced_height,
                           uint8_t layer_set);
void screfc_image_pass_off();
