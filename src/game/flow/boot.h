#pragma once
// The boot sequence: the root task's first entry. It sets the default settings, loads the boot
// data (file 8) into resident memory, runs the boot save check, shows the two logo screens and
// hands the root task to the title.
#include <cstdint>

#include "game/loader/link_file.h"

struct TextureRecord;

inline constexpr int kBootChunks = 16;
inline constexpr int32_t kBootDataFile = 8;
inline constexpr int32_t kBootSaveFile = 9;
inline constexpr uint32_t kBootResidentTop = 0x1db000;  // above the work-memory base
// The first logo: texture set 12 of VRAM area 1, 256 x 64 at (128, 184) over a black screen.
inline constexpr uint32_t kBootLogoArea = 1, kBootLogoSet = 12;
inline constexpr int32_t kBootFadeFrames = 24;
inline constexpr uint32_t kBootLogoHold = 120, kBootPictureHold = 130;
// The second logo ignores buttons until this frame of its hold.
inline constexpr uint32_t kBootPictureButtonAfter = 20;
// Report line: a boot data file of more chunks than the record holds.
inline constexpr const char* kBootModule = "boot";
inline constexpr int kBootLineChunksFull = 60;

// Steps 3 and 5 are not used.
enum BootStep : uint8_t {
  kBootSettings = 0,
  kBootSaveCheck = 1,
  kBootLogo = 2,
  kBootPicture = 4,
  kBootTitle = 6,
};

struct BootRecord {
  uint8_t step = 0;
  uint8_t sub_step = 0;
  uint8_t spare[2] = {};
  uint8_t chunk_count = 0;
  uint32_t chunk_address[kBootChunks] = {};  // resident console addresses
  uint32_t chunk_size[kBootChunks] = {};
  uint32_t frame = 0;
  TextureRecord* logo = nullptr;
  bool reported_full = false;  // the chunk table's report, once per run
};
extern BootRecord g_Boot;

// What the boot needs of the resource manager, which lies above the game flow: room for a chunk
// in resident memory (memory area 4), the hand-over of a resident chunk to its owner, and the
// request of a whole file into area 4. Installed at start.
struct BootResourceOps {
  LoaderAllocFn alloc_resident = nullptr;
  LoaderRegisterFn register_resident = nullptr;
  int32_t (*request_file_whole)(int32_t file) = nullptr;
};
void boot_set_resource_ops(const BootResourceOps& ops);

// The root task: never returns (it ends by handing the task to the title).
void boot_loop(void*);
// One pass of the current step (boot_loop's body, without its sleep).
void boot_step();

// The boot data file's load callbacks: register a delivered chunk (1; 0 for the end of the file)
// and give a chunk its room, recording it in the next free entry of the chunk table.
int32_t boot_chunk_register(uint32_t chunk, ResourceChunkHeader* header);
uint32_t boot_chunk_alloc(uint32_t size, ResourceChunkHeader* header);
