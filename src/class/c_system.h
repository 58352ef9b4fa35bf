#pragma once
// The console game's one system object: state words the whole game reads, the frame packet
// arenas, the ordering tables and the resident-memory top. It is a host record; the parts that
// 32-bit console words point into (the ordering tables, the system heap's record and the GS
// packets) live in console memory and are named here by their console addresses.
#include <cstdint>

#include "emu/gs/display_env.h"
#include "emu/memory/console_memory.h"
#include "sdk/packet_builder.h"

struct HeapAllocator;

inline constexpr uint32_t kOtLayers = 32;
inline constexpr uint32_t kOtTags = kOtLayers + 1;  // the layers' heads and the end tag

// Both frames' tables; in console memory, since their tags link to each other by address.
struct SysOrderingTables {
  DmaTag table[2][kOtTags];
};

// A buffer's display registers and the position they were computed for. Written every frame and
// never sent: no display hardware is emulated.
struct SysDisplayEnv {
  GsDisplayEnv regs;
  int32_t x = 0, y = 0;
  uint32_t magnification = 0;
};

// The general word that holds the stream switches: bit 0x10000000 turns every stream off.
inline constexpr uint32_t kSysStreamSwitchWord = 0;
inline constexpr uint32_t kSysStreamOff = 0x10000000;

struct SystemObject {
  uint8_t buffer_index = 0;
  // Arena state.
  uint8_t arena_reserve_active = 0;
  uint8_t arena_change_pending = 0;
  uint8_t arena_requested = 0;  // 2 reserve requested, 0 release requested
  uint8_t draw_env_kind = 0;    // 0 full draw-environment packet, 1 or 2 the short one
  uint32_t frame_count = 0;
  uint32_t state_a = 0;                  // SystemStateA; the game code calls it state word 0
  uint32_t state_b = 0;                  // SystemStateB; the game code calls it state word A
  uint32_t freeze[5] = {};               // SystemFreeze: the freeze word and four source masks
  uint32_t general[8] = {};              // general[kSysStreamSwitchWord] is the stream switch word
  emu::cptr<HeapAllocator> system_heap;  // 512 KB heap right after the packet area
  // Arena reserve record.
  uint32_t arena_reserved_base = 0;
  uint32_t arena_half = 0;
  uint32_t arena_base[2] = {};
  // Console addresses of the primitive lists' bucket memory (both frames' arrays): an empty
  // bucket word names the next bucket word by address, so the words live in console memory.
  uint32_t main_buckets = 0;       // 2 x 1024 words
  uint32_t small_buckets[3] = {};  // lists B, C and D: 2 x 8 words each
  uint32_t setup_packet_128 = 0;   // console addresses; 0 when the arena was full
  uint32_t setup_packet_64 = 0;
  uint32_t fast_random[3] = {};
  uint32_t draw_env_current = 0;  // console address of a draw-env packet
  const SysDisplayEnv* display_env_current = nullptr;
  uint32_t gs_init_packet = 0;        // GsInitPacket: 17 quadwords
  uint64_t frame_buffer_tex[3] = {};  // FrameBufferTex
  // Counted down by every frame while above 0. Leaving an area sets it to hold loads back: the
  // loader starts no new read until it has run out (or the next area's load clears it).
  int32_t frame_countdown = 0;
  emu::cptr<SysOrderingTables> ot;
  uint32_t ot_tail[kOtLayers] = {};  // console address of each layer's tail tag
  SysDisplayEnv display_env[2];
  uint32_t draw_env_full[2] = {};     // DrawEnvFull: 16 quadwords per buffer
  uint32_t draw_env_short[2] = {};    // DrawEnvShort: 11 quadwords per buffer
  int16_t display_offset[3][2] = {};  // pairs A, B, C
  uint8_t language_code = 0;
  uint32_t packet_cursor = 0;
  uint32_t packet_end = 0;
  uint32_t resident_top = 0;
  uint8_t screen_hold = 0;  // 1 while a fade holds the frozen screen (the frame is not cleared)
  // Pause byte: 1 stops the model drawing from linking anything; bit 0x20 stops model updates
  // (morph application by sequences).
  uint8_t pause = 0;
};

extern SystemObject g_System;

// The start of the game's free work memory (the emptied resident memory's top).
inline constexpr uint32_t kSysWorkMemoryBase = 0x300000;

inline uint8_t SystemObjectLanguageCode() { return g_System.language_code; }

// The static blocks of console memory the system object uses.
inline constexpr uint32_t kPacketAreaSize = 0x200000;  // two 1 MB arenas
inline constexpr uint32_t kArenaSize = 0x100000;
inline constexpr uint32_t kSystemHeapSize = 0x80000;
inline constexpr uint32_t kPrefetchAreaSize = 0x200000;
inline constexpr uint32_t kTaskStackSize = 0x2000;
inline constexpr int kTaskStackCount = 6;
inline constexpr uint32_t kPrimMainBuckets = 1024;
inline constexpr uint32_t kPrimSmallBuckets = 8;
inline constexpr uint32_t kDrawEnvFullQwords = 16;
inline constexpr uint32_t kDrawEnvShortQwords = 11;
inline constexpr uint32_t kGsInitQwords = 17;

struct SysStaticBlocks {
  uint32_t packet_area = 0;  // directly followed by the system heap's buffer
  uint32_t system_heap_buffer = 0;
  uint32_t task_stacks = 0;     // six 8 KB stacks back to back
  uint32_t prefetch_area = 0;   // the loader's sector cache for prefetched files
  uint32_t model_programs = 0;  // the models' 17 micro-program symbol addresses
  uint32_t state_reset = 0;     // the fixed GS state-reset packet, 4 quadwords
};
extern SysStaticBlocks g_SysBlocks;

// The part of the system initialisation that carves these blocks (and the ordering tables and
// the system heap's record) from console memory. False when console memory is full.
bool sys_static_blocks_init();
// The part that lays out texture memory: fresh VRAM records, the CLUT regions and the texture
// areas. Console memory holds the records, so a memory reset takes them away with it.
void sys_vram_setup();
// Both random generators at the start the system's initialisation gives them.
void sys_random_setup();

// Packet arenas.
void* sys_packet_alloc(uint32_t size);
void sys_arena_select();
void sys_arena_reserve(uint32_t n);
void sys_arena_release();
void* sys_arena_reserved();

// DMA chains and the ordering table.
void sys_dma_chain_init(DmaTag* tags, uint32_t n);
void sys_dma_chain_insert(DmaTag* slot, DmaTag* first, DmaTag* closing);
void ot_clear_all();
void ot_begin_frame(uint32_t n);
void ot_link_chain(DmaTag* first, DmaTag* closing, uint32_t layer);
void ot_link_chain_front(DmaTag* first, DmaTag* closing, uint32_t layer);
// ot_link_chain on the ordering table of the current frame (the one ot_begin_frame set up).
void ot_link_chain_cur(DmaTag* first, DmaTag* closing, uint32_t layer);
void sys_ot_send(uint32_t n);
// The first tag of table n.
DmaTag* ot_table(uint32_t n);

// Resident memory: bump allocation from the resident top, which the loader's sector cache
// starts at. Both take and move console addresses.
void* sys_resident_alloc(uint32_t size);
void sys_set_resident_top(uint32_t top);
// Told the new top whenever the resident top rises (the loader's sector cache starts there, one
// layer up); null to tell nobody.
using SysResidentTopListener = void (*)(uint32_t new_top);
void sys_set_resident_top_listener(SysResidentTopListener listener);

// Queues one render command of the port (pseudo-registers 100 and 127) as a six-quadword chain
// in this frame's packet arena, linked into ordering-table layer `layer`. Nothing is queued when
// the arena is full.
void PktQueueRenderCommand(uint32_t layer, uint32_t command, uint32_t a0, uint32_t a1, uint32_t a2);

// Packet builders: each writes one packet chain at packet (16-byte aligned, in console memory)
// and returns its closing tag for linking; null packet, null result.
DmaTag* sys_packet_vram_copy(void* packet, uint32_t source_base, uint32_t destination_base,
                             uint32_t width, uint32_t psm, uint32_t w, uint32_t h);
DmaTag* sys_packet_buffer_fill(void* packet, uint32_t colour, uint32_t mask);

// The game's start-up and frame, as the host runs them: sys_init once after the graphics device
// exists; then per host frame sys_frame (not on the very first) and sys_frame_end.
void sys_init();
void sys_frame();
void sys_frame_end();

// Builds both buffers' draw-environment packets (full and short) and display records, and makes
// buffer 0's current.
void sys_screen_setup(uint32_t psm, uint32_t width, uint32_t height, uint32_t ztest, uint32_t zpsm,
                      uint32_t clear);
// Builds the GS start-up packet and sends it once through the GIF channel.
void sys_draw_env_packets();
// Picks this frame's draw environment (linked first into layer 0), its display record and the
// frame-buffer texture words.
void sys_display_env();
// The XYOFFSET_2 value of this frame's draw environment (the screen's offset before any is
// chosen), to which passes that move the offset restore it.
uint64_t sys_draw_env_xyoffset();
// The FRAME_2 value of this frame's draw environment, 0 before one is chosen.
uint64_t sys_draw_env_frame();

// The language-dependent layout and button constants that the language set-up stores.
struct SysLanguageSet {
  uint32_t text_words[8] = {};  // T1-T8 of the text system
  uint16_t glyphs[3] = {};      // G1-G3
  uint32_t confirm = 0, cancel = 0;
  uint32_t hud_pair[2] = {};
  uint32_t list_pair[2] = {};
  uint32_t menu_word = 0;
  int32_t scroll_margins[5] = {};  // the scroll layers' text margins
  uint32_t pad_words[7] = {};      // L1-L6 of the pad map; the seventh is the boot sequence's
};
extern SysLanguageSet g_SysLanguage;
void sys_set_language(uint8_t code);
// The language code sys_init takes when the registry names no language it knows.
inline constexpr uint8_t kSysDefaultLanguage = 1;

void sys_set_display_offset_b(int16_t x, int16_t y);
void sys_set_display_offset_c(int16_t x, int16_t y);
void sys_clear_display_offsets();
void sys_set_clear_color(uint8_t r, uint8_t g, uint8_t b);
// 0 to 4: the special music row that replaces the area's own.
uint8_t sys_special_bgm_index();

// Words of the record that the loader reads: the flag word (state word A; bit 0x100000 keeps
// new prefetches out) and the load-hold word.
uint32_t sys_flag_word();
uint32_t sys_load_hold();
