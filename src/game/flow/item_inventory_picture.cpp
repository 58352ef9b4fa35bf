// The item picture: a packed texture set read into a work buffer, unpacked behind the packed
// bytes and registered in VRAM area 6; and its sprite.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"
#include "game/flow/item_inventory.h"
#include "game/flow/item_inventory_detail.h"
#include "game/loader/loader.h"
#include "game/loader/lzss.h"
#include "sdk/adxf.h"

namespace {

constexpr const char* kModule = "item_picture";

enum : uint32_t {
  kIdle = 0,
  kRequest = 1,
  kReading = 2,
  kUnpack = 3,
  kRegister = 4,
  kSettle = 5,
  kDone = 6,
  kHidden = 7,
};
constexpr uint32_t kStateMask = 0x7f;
constexpr uint32_t kCloseFile = 0x80;

constexpr uint32_t kPictureArea = 6;
constexpr uint32_t kPictureSetId = 0x50e;
constexpr uint32_t kPictureSetFlags = 17;
// The data archive's partition, as the loader opens its files.
constexpr int32_t kArchivePartition = 1;
// Failed registrations before the picture is given up (the screen then goes on without it).
constexpr int32_t kRegisterTries = 3;
constexpr int32_t kFlushAll = 0;

// The sprite: kind-8 record of the 2D overlay list, 154 x 104 from texels (52, 12)-(207, 117).
constexpr uint32_t kSpriteBytes = 48;
constexpr uint32_t kSpriteLink = 0x80000000u;
constexpr uint32_t kSpriteControl = 0x202a2156u;
constexpr uint32_t kSpriteSize = 0x068009a0u;
constexpr uint32_t kSpriteUv1 = 0x00c00340u, kSpriteUv2 = 0x07500cf0u;
constexpr int32_t kScreenX = 0x700, kScreenY = 0xf20;
constexpr uint32_t kSpriteBucket = 3;

int32_t g_register_failures = 0;

void put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }

// Sectors of the file behind a file number (0 when it does not exist).
uint32_t file_bytes(int32_t file) {
  AdxfHandle* h = ADXF_OpenAfs(kArchivePartition, file);
  if (!h) return 0;
  const uint32_t sectors = uint32_t(ADXF_GetFsizeSct(h));
  ADXF_Close(h);
  return sectors * kLoaderSectorSize;
}

int32_t file_of(int32_t source, int32_t by_file) {
  if (by_file) return source;
  return item_kind_valid(source) ? item_attribute(source).picture_file : -1;
}

// Missing, too large or not a packed block that unpacks into the room behind it: the loader
// ends as done without a picture.
int32_t give_up(ItemInventory& inv, int line) {
  DbgReportOnce(kModule, line);
  inv.picture_ready = 0;
  inv.loader_state = kIdle;
  return 0;
}

void release_set(ItemInventory& inv) {
  if (inv.picture_set) vram_unregister_set(inv.picture_set);
  inv.picture_set = nullptr;
}

int32_t request(ItemInventory& inv, int32_t source, uint32_t buffer, int32_t by_file) {
  release_set(inv);
  if (loader_busy()) {
    if (inv.loader_state & kCloseFile) loader_close_current();
    return 1;
  }
  const int32_t file = file_of(source, by_file);
  const uint32_t bytes = file < 0 ? 0 : file_bytes(file);
  // The packed block must fit before the unpacked set, so that unpacking cannot overwrite it.
  if (bytes == 0 || bytes > kItemPictureUnpackOffset) return give_up(inv, __LINE__);
  // A dropped request then leaves no older picture behind to be unpacked again.
  std::memset(emu::to_ptr<uint8_t>(buffer), 0, kPackedHeaderSize);
  if (loader_request_id(file, buffer, nullptr, nullptr) < 0) return give_up(inv, __LINE__);
  inv.loader_state = kReading;
  return 1;
}

int32_t unpack(ItemInventory& inv, uint32_t buffer) {
  EmuFlushCache(kFlushAll);
  const uint8_t* block = emu::to_ptr<uint8_t>(buffer);
  uint8_t* out = emu::to_ptr<uint8_t>(buffer + kItemPictureUnpackOffset);
  const uint32_t room = kItemPictureBufferBytes - kItemPictureUnpackOffset;
  if (!lzss_method_is_stream(lzss_packed_kind(block)) ||
      lzss_packed_length(block) > kItemPictureUnpackOffset || lzss_unpacked_length(block) > room)
    return give_up(inv, __LINE__);
  const int32_t got = lzss_unpack_block(block, kItemPictureUnpackOffset, out, room);
  // The registration reads the set by its own counts and offsets.
  if (got <= 0 || !vram_set_sound(out, uint32_t(got))) return give_up(inv, __LINE__);
  inv.loader_state = kRegister;
  return 1;
}

int32_t register_set(ItemInventory& inv, uint32_t buffer) {
  uint8_t* set = emu::to_ptr<uint8_t>(buffer + kItemPictureUnpackOffset);
  inv.picture_set = vram_register_set(set, kPictureArea, kPictureSetId, kPictureSetFlags);
  if (inv.picture_set) {
    g_register_failures = 0;
    inv.loader_state = kSettle;
    return 1;
  }
  // No room in VRAM: read it again, but not for ever.
  if (++g_register_failures >= kRegisterTries) {
    g_register_failures = 0;
    return give_up(inv, __LINE__);
  }
  inv.loader_state = kRequest;
  return 1;
}

}  // namespace

int32_t item_picture_load_step(int32_t source, uint32_t buffer, int32_t start, int32_t by_file) {
  ItemInventory& inv = g_ItemInventory;
  if (buffer == 0) return 0;
  if (start == 1 && (inv.loader_state & kStateMask) != kIdle) {
    inv.loader_state = kIdle;
    g_register_failures = 0;
  }
  switch (inv.loader_state & kStateMask) {
    case kIdle:
      if (start != 1) return 0;
      inv.picture_ready = 0;
      inv.loader_state = kRequest;
      return 1;
    case kRequest:
      return request(inv, source, buffer, by_file);
    case kReading:
      if (loader_busy()) return 1;
      inv.loader_state = kUnpack;
      return 1;
    case kUnpack:
      return unpack(inv, buffer);
    case kRegister:
      return register_set(inv, buffer);
    case kSettle:
      inv.loader_state = kDone;
      return 1;
    case kDone:
      inv.picture_ready = 1;
      inv.loader_state = kIdle;
      return 0;
    default:  // hidden: nothing until a start
      return 0;
  }
}

int32_t item_picture_draw(int32_t x, int32_t y, uint32_t depth, uint32_t colour) {
  const ItemInventory& inv = g_ItemInventory;
  if (!inv.picture_ready || !inv.picture_set) return 0;
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kSpriteBytes));
  if (!r) return 0;
  std::memset(r, 0, kSpriteBytes);
  put32(r, 0, kSpriteLink);
  put32(r, 4, kSpriteControl);
  put32(r, 8, colour);
  put32(r, 16, emu::to_addr(inv.picture_set));
  put32(r, 24, kSpriteUv1);
  put32(r, 28, kSpriteUv2);
  put32(r, 32, uint32_t(((x + kScreenX) * 16) & 0xffff) | uint32_t(y + kScreenY) << 19);
  put32(r, 36, depth);
  put32(r, 40, kSpriteSize);
  prim_list_insert(&g_PrimLists[kPrimListOverlay], r, kSpriteBucket);
  return 1;
}

void item_picture_release() {
  ItemInventory& inv = g_ItemInventory;
  release_set(inv);
  inv.picture_ready = 0;
  inv.loader_state = kIdle;
}

void item_picture_hide() {
  g_ItemInventory.picture_ready = 0;
  g_ItemInventory.loader_state = kHidden;
}
