// The game's start-up: the screen, the system object's words, the language, random numbers, the
// system heap, the sub-processor and its modules, the loader, GS memory, tasks, 2D lists, the
// game's own services, the pad and the root task, in this order.
#include "base/heap.h"
#include "base/rand.h"
#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "class/c_system_hooks.h"
#include "class/c_system_internal.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "sdk/sif.h"

namespace {
constexpr uint32_t kResidentTopStart = 0x300000;  // 3 MB above the base of main memory
constexpr int32_t kSoundInit = 0;
constexpr int32_t kSoundTransferBuffers = 1;
// The replacements answer at once; a bound keeps a refusal from hanging the start.
constexpr int kStartRetries = 1000;

constexpr const char* kIopImage = "cdrom0:\\IMAGE\\MODULES\\IOPRP300.IMG;1";
constexpr const char* kModulesBeforeSound[] = {
    "cdrom0:\\IMAGE\\MODULES\\SIO2MAN.IRX;1", "cdrom0:\\IMAGE\\MODULES\\SIO2D.IRX;1",
    "cdrom0:\\IMAGE\\MODULES\\DBCMAN.IRX;1",  "cdrom0:\\IMAGE\\MODULES\\DS2O_S1.IRX;1",
    "cdrom0:\\IMAGE\\MODULES\\MCMAN.IRX;1",   "cdrom0:\\IMAGE\\MODULES\\MCSERV.IRX;1",
    "cdrom0:\\IMAGE\\MODULES\\LIBSD.IRX;1",   "cdrom0:\\IMAGE\\MODULES\\MODHSYN.IRX;1",
    "cdrom0:\\IMAGE\\MODULES\\MODMIDI.IRX;1", "cdrom0:\\IMAGE\\MODULES\\MODMSIN.IRX;1",
    "cdrom0:\\IMAGE\\MODULES\\SDRDRV.IRX;1",
};
constexpr const char* kStreamModule = "cdrom0:\\IMAGE\\MODULES\\CRI_ADXI.IRX;1";
// An array rather than a pointer, so sizeof in modules_setup counts the text and its terminating
// zero: 8 characters plus 1 gives a length of 9.
constexpr const char kStreamModuleArgs[] = "thpri=39";

struct ClutRegion {
  uint32_t index, base, size;
};
// Base plus size stays clear of the next higher base: region 1 ends at 0xf80 + 0x180 = 0x1100,
// where region 2 starts, and region 2 ends at 0x1180, where texture area 8 starts. A region that
// grows must move its neighbours.
constexpr ClutRegion kClutRegions[] = {{3, 0xe00, 0x2c},  {4, 0xe58, 0xc},   {0, 0xe70, 0x3c},
                                       {1, 0xf80, 0x180}, {2, 0x1100, 0x80}, {5, 0xee8, 0xc}};
struct TexArea {
  // clut is the index of an entry in kClutRegions, not a base address.
  uint32_t id, base, size, clut;
};
// Areas 2-7 share one base: the game uses one of them at a time.
constexpr TexArea kTexAreas[] = {
    {8, 0x1180, 0x300, 3}, {9, 0x1480, 0x240, 4}, {0, 0x16c0, 0xdc0, 0}, {1, 0x2480, 0x1b80, 1},
    {2, 0x200, 0x700, 1},  {3, 0x200, 0x700, 1},  {4, 0x200, 0x700, 1},  {5, 0x200, 0x700, 1},
    {6, 0x200, 0x700, 5},  {7, 0x200, 0x900, 2}};

// A game-button bit and its pad mask; a language entry takes the mask from pad word L1-L6.
struct PadPair {
  uint32_t game_bit;
  uint32_t mask;
  // Counted from 1 so that 0 can mean that the fixed mask applies; pad_setup subtracts 1 to index
  // pad_words.
  int language_word;  // 0 none, else 1-6
};
constexpr PadPair kPadPairs[] = {
    {0x1, 0, 1},           {0x2, 0, 2},           {0x4, 0x20010, 0},     {0x8, 0x80040, 0},
    {0x10, 0x100080, 0},   {0x20, 0x40020, 0},    {0x40, 0x1, 0},        {0x80, 0x8, 0},
    {0x100, 0x100, 0},     {0x200, 0x800, 0},     {0x400, 0x400, 0},     {0x800, 0, 3},
    {0x1000, 0, 4},        {0x2000, 0x8000, 0},   {0x4000, 0x1000, 0},   {0x8000, 0x10, 0},
    {0x10000, 0x40, 0},    {0x20000, 0x80, 0},    {0x40000, 0x20, 0},    {0x80000, 0x200, 0},
    {0x100000, 0, 5},      {0x200000, 0, 6},      {0x400000, 0x100, 0},  {0x800000, 0x4, 0},
    {0x1000000, 0x200, 0}, {0x2000000, 0x400, 0}, {0x4000000, 0x800, 0}, {0x8000000, 0x100, 0},
};
// One entry for each game bit from 0x1 to 0x8000000. Masks may repeat: 0x100, 0x400000 and
// 0x8000000 all use pad mask 0x100.
static_assert(sizeof(kPadPairs) / sizeof(kPadPairs[0]) == 28);

const SysGameHooks& hooks() { return sys_game_hooks(); }

// Passes the arguments on only when the hook is installed. A hook's return value is dropped, so a
// hook whose result matters has to be called directly, as language_setup does.
template <typename F, typename... A>
void call(F* fn, A... args) {
  if (fn) fn(args...);
}

// Calls try_once until it returns true, with no wait between tries. When all tries fail it only
// logs, so the caller carries on and must not take success for granted.
template <typename F>
void retry(const char* what, F try_once) {
  for (int i = 0; i < kStartRetries; ++i)
    if (try_once()) return;
  DbgPrintf("sys_init: %s still refused after %d tries; going on\n", what, kStartRetries);
}

void load_module(const char* path, const char* args, int32_t args_length) {
  // A negative result counts as a refusal and is tried again; zero or above ends the retries.
  retry(path, [&] { return sceSifLoadModule(path, args_length, args) >= 0; });
}

void screen_setup() {
  EmuGsBootStep1();
  EmuGsBootStep2();
  EmuGsBootStep3();
  sys_screen_setup(0, sysgs::kScreenWidth, sysgs::kScreenHeight, 2, 0x3a, 1);
}

void clear_words() {
  SystemObject& s = g_System;
  s.buffer_index = 0;
  s.frame_count = 0;
  s.state_a = s.state_b = 0;
  for (uint32_t& w : s.freeze) w = 0;
  for (uint32_t& w : s.general) w = 0;
}

// Has to run before pad_setup, which reads the pad words that sys_set_language fills in. Without
// the registry hook the default language is used.
void language_setup() {
  const uint8_t code =
      hooks().registry_language_code ? hooks().registry_language_code() : kSysDefaultLanguage;
  sys_set_language(code);
}

void display_words_setup() {
  sys_clear_display_offsets();
  g_System.draw_env_kind = 0;
  g_System.frame_buffer_tex[2] = sysgs::kFrameBufferTexThird;
}

void heap_setup() {
  if (HeapAllocator* heap = g_System.system_heap.get())
    heap_init(heap, emu::to_ptr<void>(g_SysBlocks.system_heap_buffer), kSystemHeapSize);
}

// A reboot of the sub-processor drops its RPC state, so RPC is initialised once to send the reboot
// and again after the processor reports ready. The heap and file-loading services come after that,
// because the module loads that follow depend on them.
void sub_processor_setup() {
  sceSifInitRpc(0);
  retry("the sub-processor reboot", [] { return SifIopReboot(kIopImage) != 0; });
  retry("the sub-processor", [] { return SifIopIsReady() != 0; });
  sceSifInitRpc(0);
  sceSifInitIopHeap();
  sceSifLoadFileReset();
  EmuWaitVSync(0);
  EmuSetVideoMode(1, 2, 1);
  sys_draw_env_packets();
}

// The sound driver modules are loaded before the sound start command is sent, and the stream
// module is loaded after it, the only one here that takes arguments.
void modules_setup() {
  for (const char* path : kModulesBeforeSound) load_module(path, "", 0);
  call(hooks().snd_control, kSoundInit);
  load_module(kStreamModule, kStreamModuleArgs, int32_t(sizeof(kStreamModuleArgs)));
}

void loader_setup() {
  call(hooks().loader_init);
  call(hooks().loader_prefetch_register, g_SysBlocks.prefetch_area, kPrefetchAreaSize);
  call(hooks().snd_control, kSoundTransferBuffers);
  call(hooks().stream_init, 0);
}

void task_setup() {
  task_init();
  // Uses the same address rule as sys_static_blocks_init, so each slot gets back the stack it had:
  // slot 2 starts at task_stacks + 2 * kTaskStackSize. Change both places together.
  for (int slot = 0; slot < kTaskSlots; ++slot)
    task_set_stack(slot, g_SysBlocks.task_stacks + uint32_t(slot) * kTaskStackSize, kTaskStackSize);
}

void lists_setup() {
  prim_lists_init();
  call(hooks().progress_init);
  call(hooks().fade_init);
  ot_clear_all();
}

void game_services_setup() {
  call(hooks().view_init);
  call(hooks().bg_init);
  call(hooks().screen_filter_reset);
  call(hooks().res_load_resident);
  call(hooks().moji_init);
  call(hooks().anim_texture_init);
}

// Clears the map of pad 0 before filling it, then opens the pad once every game bit has its mask.
void pad_setup() {
  pad_init();
  pad_clear_map(0);
  for (const PadPair& p : kPadPairs) {
    // The mask is copied by value at this point. Game bit 0x1 has language word 1, so it takes
    // pad_words[0]: 0xa000 for language code 1, but 0x4000 for code 2.
    const uint32_t mask = p.language_word ? g_SysLanguage.pad_words[p.language_word - 1] : p.mask;
    pad_map_button(0, p.game_bit, mask);
  }
  pad_open(0, 0, 0);
}

// Without a boot_loop hook no root task is started, though the resident top is still set.
void root_task_setup() {
  g_System.resident_top = kResidentTopStart;
  if (hooks().boot_loop) task_start(0, hooks().boot_loop);
}
}  // namespace

// Fixed seeds make both generators begin from the same state on every start. sys_frame_end then
// steps them once per frame.
void sys_random_setup() {
  for (uint32_t& w : g_System.fast_random) w = kFastRandStart;
  mt_seed(1);
}

// The CLUT regions are defined before the texture areas because each area refers to one by index.
void sys_vram_setup() {
  vram_init();
  for (const ClutRegion& c : kClutRegions) vram_clut_area_define(c.index, c.base, c.size);
  for (const TexArea& a : kTexAreas) vram_tex_area_define(a.id, a.base, a.size, a.clut);
}

void sys_init() {
  // The blocks are carved once for the run; a start after a memory reset carves them again.
  if (!g_System.ot && !sys_static_blocks_init()) {
    DbgPrintf("sys_init: console memory is full; the game cannot start\n");
    // Leaves before any hook is called or any task is started.
    return;
  }
  // Makes the next sys_frame_end select the packet arena again and count its log lines from 0.
  sys_frame_end_restart();
  screen_setup();
  clear_words();
  language_setup();
  display_words_setup();
  call(hooks().settings_block_reset);
  sys_random_setup();
  heap_setup();
  sub_processor_setup();
  modules_setup();
  loader_setup();
  sys_vram_setup();
  task_setup();
  lists_setup();
  game_services_setup();
  pad_setup();
  call(hooks().mc_init);
  // Comes last so that everything above is set up before the root task is registered.
  root_task_setup();
}
