// The slot pictures of the save and load screens: the picture of the selected slot's save point,
// loaded from its file into a fixed buffer, unpacked into a second one and registered as a
// texture set; up to five tries per request.
#include <cstdio>

#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"
#include "game/loader/lzss.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_screen.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {

// Largest file accepted; the unpacked picture starts right after this room in the same block.
constexpr uint32_t kFileBytes = 0x8000;      // the first buffer
constexpr uint32_t kPictureBytes = 0x10000;  // the second, 32 KB further on
constexpr uint32_t kPictureArea = 6, kPictureSet = 0xA0E;
constexpr uint8_t kTries = 5;
constexpr int32_t kPartition = 1;

enum State : uint8_t { kIdle, kLoad, kWait };

// The position in this list is the picture index. 0x91A stands twice, at 19 and 20, one for each
// side of the character test; 0xFFFF ends the search.
constexpr uint16_t kSavePointAreas[] = {
    0x101, 0x200, 0x207, 0x300, 0x303, 0x308, 0x401, 0x403, 0x406, 0x500, 0x603,
    0x701, 0x711, 0x801, 0x806, 0x809, 0x906, 0x912, 0x916, 0x91A, 0x91A, 0xA00,
    0xA03, 0xA04, 0xC00, 0xC01, 0xD02, 0xD07, 0xD0A, 0x050, 0x071, 0xA05, 0xFFFF};
constexpr uint16_t kTwinArea = 0x91A;

SvldPicture& pic() { return g_SaveLoad.screen.picture; }

// Both buffers in one block of console memory, carved again after the memory was cleared.
uint8_t* buffers() {
  static uint8_t* at = nullptr;
  static uint32_t generation = 0;
  // After a change of generation the old pointer no longer belongs to the current memory, so the
  // block is carved again.
  if (!at || generation != emu::console_static_generation()) {
    at = static_cast<uint8_t*>(emu::console_static_bytes(kFileBytes + kPictureBytes, 16));
    generation = emu::console_static_generation();
  }
  return at;
}

// Unregisters before forgetting the address; with no set held it does nothing, so it can be called
// repeatedly.
void give_up_set() {
  if (pic().set) vram_unregister_set(emu::to_ptr<TextureRecord>(pic().set));
  pic().set = 0;
}

// The sectors of a file number, 0 when it is missing.
uint32_t file_sectors(int32_t id) {
  // Opened only to ask for the size, and closed again whether or not the size is usable.
  AdxfHandle* h = ADXF_OpenAfs(kPartition, id);
  if (!h) return 0;
  const int32_t n = ADXF_GetFsizeSct(h);
  ADXF_Close(h);
  return n > 0 ? uint32_t(n) : 0;
}

// Nonzero only while a load started here is outstanding, which keeps start_load and release from
// closing a load that belongs to other code.
uint32_t g_loading_sectors = 0;

// A try that failed: the next, or none until the next request.
void failed_try() {
  SvldPicture& p = pic();
  // Five tries mean four repeats: the count goes 5, 4, 3, 2, 1, and the fifth failure reaches 0
  // and idles. A count already at 0 is not decremented, so it cannot wrap.
  p.state = p.tries > 0 && --p.tries > 0 ? kLoad : kIdle;
}

void start_load() {
  SvldPicture& p = pic();
  // The old texture set and any outstanding load are dropped first, since the new file goes into
  // the same buffer.
  give_up_set();
  if (g_loading_sectors && loader_busy()) loader_close_current();
  g_loading_sectors = 0;
  const int32_t id = FileNameLookup(save_screen_picture_file(p.index));
  const uint32_t sectors = id >= 0 ? file_sectors(id) : 0;
  // Checked before the request because the loader writes whole sectors into a buffer of 32 KB; a
  // larger file would run into the picture area.
  if (sectors == 0 || !save_screen_picture_fits(sectors * kLoaderSectorSize)) {
    DbgPrintf("save screen: picture %u refused (%u sectors)\n", p.index, sectors);
    failed_try();
    return;
  }
  if (loader_request_id(id, emu::to_addr(buffers()), nullptr, nullptr) < 0) {
    failed_try();
    return;
  }
  g_loading_sectors = sectors;
  p.state = kWait;
}

void finish_load() {
  SvldPicture& p = pic();
  // Returns at once while the loader works, so this is polled on each step until the file is in.
  if (loader_busy()) return;
  uint8_t* b = buffers();
  const uint32_t bytes = g_loading_sectors * kLoaderSectorSize;
  g_loading_sectors = 0;
  TextureRecord* set = nullptr;
  // File and picture occupy separate halves of the block, so unpacking never overwrites input it
  // has yet to read.
  if (save_screen_picture_unpack(b, bytes, b + kFileBytes, kPictureBytes) > 0)
    set = vram_register_set(b + kFileBytes, kPictureArea, kPictureSet, kVramUploadNow);
  if (!set) {
    failed_try();
    return;
  }
  p.set = emu::to_addr(set);
  // Set only once a registered set is stored, as the drawing code relies on both together.
  p.ready = 1;
  p.state = kIdle;
}

}  // namespace

// An area outside the list keeps the previous index. For 0x91A the character decides: 1 gives 19,
// any other 20.
int32_t save_screen_picture_index(uint16_t area, uint8_t character, int32_t previous) {
  for (int32_t i = 0; kSavePointAreas[i] != 0xFFFF; ++i) {
    if (kSavePointAreas[i] != area) continue;
    if (area == kTwinArea) return character == 1 ? 19 : 20;
    return i;
  }
  return previous;
}

// The name sits in one static buffer, so the next call overwrites it. Indices 0-28 are the file's
// own number, while 29, 30 and 31 map to 9, 11 and 29: index 30 loads the same file as index 11.
const char* save_screen_picture_file(int32_t index) {
  static char name[32];
  static constexpr int32_t kLast[] = {9, 11, 29};
  if (index < 0 || index > 31) return "";
  std::snprintf(name, sizeof name, "Etc\\svld_r%02d.img", index <= 28 ? index : kLast[index - 29]);
  return name;
}

bool save_screen_picture_fits(uint32_t bytes) { return bytes <= kFileBytes; }

int32_t save_screen_picture_unpack(const uint8_t* file, uint32_t size, uint8_t* out,
                                   uint32_t capacity) {
  if (!file || !out || !save_screen_picture_fits(size)) return 0;
  const int32_t n = lzss_unpack_block(file, size, out, capacity);
  return n > 0 ? n : 0;
}

// Leaves the texture set and the outstanding load alone; save_screen_picture_release deals with
// those before calling this.
void save_screen_picture_reset() {
  SvldPicture& p = pic();
  p.state = kIdle;
  p.tries = 0;
  p.ready = 0;
  p.request = 0;
}

void save_screen_picture_request() {
  const SaveLoadRecord& s = g_SaveLoad;
  // The mask and the remainder keep port and cursor inside the two directories and ten slots.
  const SlotSummary& at = s.directories[s.port & 1].slots[s.screen.slot_cursor % kSaveSlots];
  SvldPicture& p = pic();
  p.index = uint16_t(save_screen_picture_index(at.area, at.character, p.index));
  p.request = 1;
}

// Call once per frame. A request is taken up first and restarts the tries even during a wait;
// start_load then closes the superseded load. Loading begins in the same call, and a finished load
// is picked up in a later one.
void save_screen_picture_step() {
  SvldPicture& p = pic();
  if (p.request) {
    p.request = 0;
    p.ready = 0;
    p.tries = kTries;
    p.state = kLoad;
  }
  if (p.state == kLoad)
    start_load();
  else if (p.state == kWait)
    finish_load();
}

void save_screen_picture_release() {
  // The load is stopped before the state is reset, because afterwards nothing here would wait for
  // it.
  if (g_loading_sectors && loader_busy()) loader_close_current();
  g_loading_sectors = 0;
  give_up_set();
  save_screen_picture_reset();
}
