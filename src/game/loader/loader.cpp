/*
 * Loads files from a queue of requests, one at a time and piece by piece, either copying them to a
 * plain destination or feeding them to the LINK parser with the request's callbacks. While no
 * request waits, prefetched files are read into chained sector blocks above the resident top and
 * in registered areas, and a later request uses up those blocks before it reads from disc. All of
 * it shares g_Loader and advances through repeated calls of loader_service. Finished handles are
 * parked in closing slots, and the next request step waits until these are empty.
 */
#include "game/loader/loader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/heap.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"
#include "game/sound/stream_channel.h"
#include "game/stage/area_state.h"
#include "platform/os/user_folders.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"
#include "sdk/sdk_stubs.h"

namespace {
constexpr const char* kModule = "loader\\loader";
}  // namespace

FileLoader g_Loader;

namespace {

constexpr uint32_t kMainEnd = emu::kMainBase + emu::kMainSize;
constexpr uint32_t kCacheMargin = 4160;   // kept free between the resident top and the cache
constexpr uint32_t kMoveStartGap = 2112;  // one sector and a header
constexpr int32_t kArchivePartition = 1;
constexpr uint16_t kPrefetchAreaCode = 0x108;  // an area whose prefetches read 16 sectors at a time

FileLoader& L = g_Loader;

SectorCacheBlock* block_at(uint32_t addr) { return emu::to_ptr<SectorCacheBlock>(addr); }
// The tag as one little-endian word: the walks test it at every quadword of a cache or area, and
// a library compare per test made a prefetch area's drop cost milliseconds in checked builds.
constexpr uint32_t kBlockTag = 'D' | 'C' << 8 | 'H' << 16 | uint32_t('E') << 24;
// The copy frees p from any alignment demand; the comparison relies on a little-endian host.
bool tag_at(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word == kBlockTag;
}
bool has_tag(uint32_t addr) { return tag_at(emu::to_ptr(addr)); }

constexpr const char* kNotLinkFatal = "a file loaded with callbacks is not a LINK container";

// Which file a report is about and where it was read, so that a player can mend the folder.
std::string file_place(int32_t id) {
  const char* name = id >= 0 ? FileNameTableEntry(id) : nullptr;
  if (!name) return "file " + std::to_string(id);
  return "file " + std::to_string(id) + ", " + name + " in the data folder " +
         os::data_folder().string() + "; VDR3_DATA names the folder that holds the game's data";
}

// _Exit runs no destructors or exit handlers, so nothing of the half-finished load is touched
// again, and callers need no path for a return.
[[noreturn]] void loader_fatal(const char* what, int32_t id) {
  DbgErrorBox("loader: %s (%s); the game cannot go on", what, file_place(id).c_str());
  std::_Exit(EXIT_FAILURE);
}

// A container closed before its last entry keeps what arrived before; each file is reported once
// a run.
void report_cut_container(int32_t id, const char* why) {
  if (!DbgFirstTime("loader: cut container", id)) return;
  DbgErrorBox("loader: %s (%s); what came before it is kept", why, file_place(id).c_str());
}

void write_block(uint32_t at, uint32_t next, int32_t id) {
  SectorCacheBlock* b = block_at(at);
  if (!b) return;  // address 0 is never a cache block
  std::memset(b, 0, sizeof(*b));
  std::memcpy(b->tag, "DCHE", 4);
  b->next = next;
  b->file_id = id;
  // Only whole sectors count: a gap of one header and two and a half sectors gives capacity 2. The
  // chain's last block has no next and so no room.
  b->capacity = next ? uint16_t((next - at - kCacheBlockHeaderSize) / kLoaderSectorSize) : 0;
}

// An empty chain is one free block over the whole range and an end block in its last bytes. usable
// must hold at least those two headers. The end block is what stops the walks, even where the
// range given to them reaches further.
void write_chain(uint32_t start, uint32_t usable) {
  uint32_t end = start + usable - kCacheBlockHeaderSize;
  write_block(end, 0, kCacheIdChainEnd);
  write_block(start, end, kCacheIdFree);
}

// Takes over a handle that may still be reading; loader_service, loader_busy or another poll
// closes it later. Null is accepted, which loader_cache_reset relies on for entries without a
// handle. A full set of slots ends the game.
void park_handle(AdxfHandle* h) {
  if (!h) return;
  for (AdxfHandle*& slot : L.closing) {
    if (!slot) {
      slot = h;
      return;
    }
  }
  loader_fatal("no free closing slot", -1);
}

int closing_count() {
  int c = 0;
  for (AdxfHandle* h : L.closing) c += h != nullptr;
  return c;
}

// Frees every block of id along the chain from head; the main cache's walk re-finds its way
// past a block that has lost its tag.
void free_blocks_of(uint32_t head, uint32_t range_end, int32_t id, bool resync) {
  uint32_t b = head;
  while (b && b < range_end) {
    if (!has_tag(b)) {
      if (!resync) return;
      // Goes on in 16-byte steps until a tag turns up. Without resync, as for the prefetch areas,
      // the first lost tag ends the walk.
      do b += 16;
      while (b < range_end && !has_tag(b));
      if (b >= range_end) return;
    }
    SectorCacheBlock* blk = block_at(b);
    if (blk->file_id == kCacheIdChainEnd) return;
    if (blk->file_id == id) {
      // Neighbouring free blocks stay separate here; alloc_in_chain joins them when it next takes
      // one.
      blk->file_id = kCacheIdFree;
      blk->reserved = 0;
    }
    b = blk->next;
  }
}

// One file's blocks can lie in both kinds of place, because loader_cache_alloc turns to the areas
// when the main cache has no room.
void free_file_blocks(int32_t id) {
  free_blocks_of(L.cache_head, L.cache_head + L.cache_size, id, true);
  for (const PrefetchArea& a : L.areas)
    if (a.base && a.active) free_blocks_of(a.base, a.base + a.size, id, false);
}

// The taken block holding sector first of id, or 0.
uint32_t find_block(uint32_t head, uint32_t range_end, int32_t id, uint32_t first) {
  for (uint32_t b = head; b && b < range_end && has_tag(b);) {
    const SectorCacheBlock* blk = block_at(b);
    if (blk->file_id == kCacheIdChainEnd) return 0;
    // Only the exact first sector matches: with blocks starting at sectors 0 and 12, asking for 12
    // finds the second and asking for 5 finds nothing. Readers take whole blocks, so their
    // position falls on a block's start.
    if (blk->file_id == id && blk->first_sector == uint16_t(first)) return b;
    b = blk->next;
  }
  return 0;
}

// Takes the first free block of the chain, joined with the free ones after it, and returns its
// address or 0. The block may hold fewer sectors than asked: wanting 10 where 6 fit gives a block
// of 6, and the caller reads its capacity and asks again for the rest.
uint32_t alloc_in_chain(uint32_t head, uint32_t range_end, int32_t id, uint32_t first,
                        uint32_t count) {
  uint32_t b = head;
  while (b && b < range_end && has_tag(b) && block_at(b)->file_id != kCacheIdFree) {
    if (block_at(b)->file_id == kCacheIdChainEnd) return 0;
    b = block_at(b)->next;
  }
  if (!b || b >= range_end || !has_tag(b)) return 0;
  SectorCacheBlock* blk = block_at(b);
  uint32_t next = blk->next;
  // Ends at the first block that is taken or closes the chain, so the joined run reaches up to it.
  while (next && has_tag(next) && block_at(next)->file_id == kCacheIdFree)
    next = block_at(next)->next;
  blk->next = next;
  uint32_t capacity = (next - b - kCacheBlockHeaderSize) / kLoaderSectorSize;
  if (capacity == 0) return 0;
  if (capacity > count) {
    // The rest becomes a free block of its own, whose header comes out of the space left over.
    // Where no whole sector fits behind that header its capacity is 0, and it waits to be joined
    // with a neighbour.
    uint32_t split = b + kCacheBlockHeaderSize + count * kLoaderSectorSize;
    write_block(split, next, kCacheIdFree);
    blk->next = split;
    capacity = count;
  }
  blk->capacity = uint16_t(capacity);
  blk->file_id = id;
  blk->first_sector = uint16_t(first);
  blk->reserved = -1;
  return b;
}

int32_t prefetch_request_sectors() {
  return area_current_code() == kPrefetchAreaCode ? 16 : int32_t(kLoaderPieceSectors);
}

// Closes the gap and keeps the order. The entry's handle must have been parked or handed on
// before, since the slot is overwritten, and indices or references from i onward name other
// entries afterwards.
void remove_prefetch_entry(int i) {
  for (int k = i; k + 1 < L.prefetch_count; ++k) L.prefetch[k] = L.prefetch[k + 1];
  --L.prefetch_count;
  L.prefetch[L.prefetch_count] = PrefetchEntry{};
}

// Reads into one cache block: the block's whole capacity.
void start_block_read(PrefetchEntry& e, uint32_t block) {
  ADXF_SetReqRdSct(e.handle, prefetch_request_sectors());
  uint16_t capacity = block_at(block)->capacity;
  ADXF_ReadNw(e.handle, capacity, emu::to_ptr(block + kCacheBlockHeaderSize));
  // Counted when the read starts, not when it ends, so next_sector is ahead of the data while the
  // entry is Reading. The capacity cannot pass the file's end, because the allocation was limited
  // to the sectors left.
  e.next_sector += capacity;
  L.filling_block = block;
}

// The first entry that acts ends the walk.
void prefetch_step(int closing) {
  bool queued = L.queue_count > 0;
  bool stream_starting = !stream_none_starting();
  for (int i = 0; i < L.prefetch_count; ++i) {
    PrefetchEntry& e = L.prefetch[i];
    switch (e.state) {
      case kPrefetchQueued:
        if (closing > 0) return;
        if (!L.prefetch_enabled) return;
        if (queued || stream_starting) return;
        e.handle = ADXF_OpenAfs(kArchivePartition, e.file_id);
        e.size = uint32_t(ADXF_GetFsizeSct(e.handle));
        e.state = kPrefetchOpened;
        return;
      case kPrefetchComplete:
      case kPrefetchSkipped:
        continue;
      case kPrefetchOpened: {
        if (queued || closing > 0 || !L.prefetch_enabled || stream_starting) continue;
        // An abandoned read comes back to this state with its handle only just told to stop, and
        // the seek and new read must wait until it has.
        if (e.handle && ADXF_GetStat(e.handle) != kAdxfStatStop) return;
        e.size = uint32_t(ADXF_GetFsizeSct(e.handle));
        e.next_sector = 0;
        if (e.size == 0) {
          // A missing file: nothing to cache, and no read would ever complete.
          e.state = kPrefetchComplete;
          return;
        }
        e.state = kPrefetchReading;
        uint32_t block = loader_cache_alloc(e.file_id, 0, e.size);
        if (!block) {
          e.state = kPrefetchWaiting;
          return;
        }
        ADXF_Seek(e.handle, 0, 0);
        start_block_read(e, block);
        return;
      }
      case kPrefetchWaiting: {
        if (queued || closing > 0 || !L.prefetch_enabled || stream_starting) continue;
        if (e.next_sector >= e.size) {
          e.state = kPrefetchComplete;
          L.filling_block = 0;
          return;
        }
        if (e.handle && ADXF_GetStat(e.handle) != kAdxfStatStop) return;
        uint32_t block = loader_cache_alloc(e.file_id, e.next_sector, e.size - e.next_sector);
        // Without room the entry stays Waiting and holds up those behind it until blocks are
        // freed.
        if (!block) return;
        start_block_read(e, block);
        e.state = kPrefetchReading;
        return;
      }
      default:
        if (ADXF_GetStat(e.handle) == kAdxfStatReadEnd) {
          e.state = kPrefetchWaiting;
          // The Waiting state starts its next read only on a stopped handle, so the ended read has
          // to be stopped as well.
          ADXF_StopNw(e.handle);
        }
        return;
    }
  }
  return;
}

// Puts files in the middle of a block read back to their start. Their next_sector already counts
// the block that never arrived, so all their blocks are freed and read again later. Waiting and
// completed entries keep what they have.
void abandon_prefetch_reads() {
  for (int i = 0; i < L.prefetch_count; ++i) {
    PrefetchEntry& e = L.prefetch[i];
    if (e.state != kPrefetchReading) continue;
    ADXF_StopNw(e.handle);
    free_file_blocks(e.file_id);
    e.next_sector = 0;
    e.state = kPrefetchOpened;
  }
  L.filling_block = 0;
}

// A null result does not stop the game: link_parse_piece then closes the container and records
// why.
void* table_alloc(uint32_t size) {
  HeapAllocator* heap = g_System.system_heap.get();
  return heap ? heap_alloc(heap, size, 16) : nullptr;
}
void table_free(void* p) {
  if (HeapAllocator* heap = g_System.system_heap.get()) heap_free(heap, p);
}

// Built from the queue's head, so it must be called before loader_finish_head moves the queue up.
LinkCallbacks head_callbacks() {
  const LoadRequest& r = L.queue[0];
  return LinkCallbacks{r.alloc, r.reg, table_alloc, table_free};
}

// Makes the queue's head the current file and returns -1 when there is nothing to read. A file
// with finished prefetch reads continues from its entry's handle and position; others are opened
// anew, by name or by number.
int32_t loader_open_head() {
  LoadRequest& r = L.queue[0];
  LoaderFile& f = L.current;
  f = LoaderFile{};
  f.file_id = r.file_id;
  f.state = kPrefetchWaiting;
  int i = r.file_id >= 0 ? loader_prefetch_find(r.file_id) : -1;
  if (i >= 0 &&
      (L.prefetch[i].state == kPrefetchWaiting || L.prefetch[i].state == kPrefetchComplete)) {
    PrefetchEntry& e = L.prefetch[i];
    f.state = e.state;
    f.next_sector = e.next_sector;
    f.handle = e.handle;
    f.size = e.size;
    // The handle now belongs to the current file. The empty field is how loader_finish_head later
    // recognises the entry it came from.
    e.handle = nullptr;
  } else if (r.file_id == kLoaderIdByName) {
    char path[96] = "HST:";
    // A name with a drive letter gets a second prefix: C:x becomes HST:host0:C:x, while x.bin
    // becomes HST:x.bin. The limit below leaves room for the terminator, so a long name is cut.
    if (r.name[1] == ':') std::strcat(path, "host0:");
    std::strncat(path, r.name, sizeof(path) - std::strlen(path) - 1);
    f.handle = ADXF_Open(path, nullptr);
    if (!f.handle) return -1;
    f.size = uint32_t(ADXF_GetFsizeSct(f.handle));
  } else {
    f.handle = ADXF_OpenAfs(kArchivePartition, r.file_id);
    if (!f.handle) return -1;
    ADXF_SetReqRdSct(f.handle, kLoaderPieceSectors);
    f.size = uint32_t(ADXF_GetFsizeSct(f.handle));
  }
  // A missing file opens as 0 sectors: it ends as a failed open does, without a callback. An
  // empty file that is there holds no container: loaded with callbacks, it stops the game as
  // every other file that is no LINK container does.
  if (f.size == 0) {
    if (r.reg && f.handle && f.handle->file && f.handle->file->IsOpen())
      loader_fatal(kNotLinkFatal, f.file_id);
    return -1;
  }
  // The size is in whole sectors, so the parser's bounds checks work against the end of the last
  // sector, not the file's last byte.
  if (r.reg) link_parse_start(L.link, f.size * kLoaderSectorSize);
  return 0;
}

// Makes the next undelivered sectors the current piece, either a cached block, which needs no
// read, or a read buffer whose read is only started here.
void loader_read_piece() {
  LoaderFile& f = L.current;
  L.piece = 0;
  L.piece_sectors = 0;
  // Delivered sectors lag behind next_sector only while prefetched blocks remain. Once these are
  // used up the two are equal, and the handle reads on from where the prefetch left it.
  if (f.consumed < f.next_sector) {
    uint32_t b = find_block(L.cache_head, L.cache_head + L.cache_size, f.file_id, f.consumed);
    for (int i = 0; !b && i < kLoaderAreaSlots; ++i) {
      const PrefetchArea& a = L.areas[i];
      if (a.base && a.active) b = find_block(a.base, a.base + a.size, f.file_id, f.consumed);
    }
    if (b) {
      L.piece = b + kCacheBlockHeaderSize;
      L.piece_sectors = block_at(b)->capacity;
      return;
    }
    // The block is gone, for instance after the cache was rebuilt or its area dropped, so the file
    // is read from disc from here on.
    f.next_sector = f.consumed;
    ADXF_Seek(f.handle, int32_t(f.next_sector), 0);
  }
  uint32_t n = std::min(f.size - f.next_sector, kLoaderPieceSectors);
  if (n == 0) return;
  L.piece = L.read_buffer[0];
  L.piece_sectors = n;
  ADXF_SetReqRdSct(f.handle, int32_t(n));
  ADXF_ReadNw(f.handle, int32_t(n), emu::to_ptr(L.read_buffer[0]));
  // The next read goes to the other buffer, because requests_step starts it before the piece just
  // read has been delivered.
  std::swap(L.read_buffer[0], L.read_buffer[1]);
  f.next_sector += n;
}

// Ends the head request in every case: read through, failed or closed early. It records the
// outcome, closes an open container, gives up the handle and moves the queue up.
// loader_close_current passes true as well, so the comparison of consumed with size is what keeps
// a request ended early from counting as whole.
void loader_finish_head(bool report_open_container) {
  LoaderFile& f = L.current;
  L.ended_id = f.file_id;
  const bool opened = f.handle && f.handle->file && f.handle->file->IsOpen();
  L.ended_opened = opened;
  const bool parsed = L.queue[0].reg != nullptr;
  if (parsed && (L.link.phase == LinkPhase::Header || L.link.phase == LinkPhase::Entries)) {
    link_parse_abort(L.link, head_callbacks(), report_open_container);
  }
  const bool cut = parsed && L.link.cut_short != nullptr;
  if (cut) report_cut_container(f.file_id, L.link.cut_short);
  // Only a request read to its end calls this with the report on.
  L.ended_whole = report_open_container && opened && f.consumed >= f.size &&
                  (!parsed || (L.link.phase == LinkPhase::Done && !cut));
  L.link.cut_short = nullptr;
  L.link.phase = LinkPhase::Done;
  int i = f.file_id >= 0 ? loader_prefetch_find(f.file_id) : -1;
  if (f.handle && i >= 0 && !L.prefetch[i].handle) {
    PrefetchEntry& e = L.prefetch[i];
    // Handing the handle back lets loader_prefetch_cancel park it and free the file's cached
    // blocks in one go. A second request for the same file therefore reads from disc again.
    e.handle = f.handle;
    ADXF_StopNw(e.handle);
    ADXF_Seek(e.handle, 0, 0);
    loader_prefetch_cancel(f.file_id);
  } else if (f.handle) {
    ADXF_StopNw(f.handle);
    park_handle(f.handle);
  }
  // The rest of the record stays: a synchronous load reads the size of the file just loaded.
  f.file_id = -1;
  f.handle = nullptr;
  for (int k = 0; k + 1 < L.queue_count; ++k) L.queue[k] = L.queue[k + 1];
  if (L.queue_count > 0) {
    --L.queue_count;
    L.queue[L.queue_count] = LoadRequest{};
  }
}

void deliver_piece() {
  LoadRequest& r = L.queue[0];
  uint32_t bytes = L.piece_sectors * kLoaderSectorSize;
  if (!r.reg) {
    if (r.destination && emu::mem_range_ok(r.destination, bytes)) {
      std::memcpy(emu::to_ptr(r.destination), emu::to_ptr(L.piece), bytes);
    } else if (bytes) {
      DbgPrintf("loader: destination 0x%08X cannot take %u bytes; piece dropped\n", r.destination,
                bytes);
      DbgReportOnce(kModule, __LINE__);
    }
    // Moves on even when the piece was dropped, so later pieces keep their offsets. Whole sectors
    // are written, so the destination needs room for the file's size rounded up to a sector.
    r.destination += bytes;
    EmuFlushCache(0);
    EmuFlushCache(2);
    return;
  }
  LinkResult res = link_parse_piece(L.link, emu::to_ptr(L.piece), bytes, head_callbacks());
  if (res == LinkResult::NotLink) loader_fatal(kNotLinkFatal, L.current.file_id);
  if (res == LinkResult::AllocNull)
    loader_fatal("an allocation callback returned null", L.current.file_id);
}

// Opens the head request if none is current, waits for its read, then delivers one piece per call.
// The next read is started before delivery, so the disc works while the parser or the copy does.
void requests_step() {
  if (!L.current.handle && L.current.file_id == -1) {
    if (loader_open_head() < 0) {
      loader_finish_head(false);
      return;
    }
    loader_read_piece();
  }
  if (L.current.handle && ADXF_GetStat(L.current.handle) == kAdxfStatReading) return;
  // A hold delays delivery only; the finished piece stays in its buffer until a later call.
  if (sys_load_hold() != 0) return;
  // Sectors that could not be read end the request as a missing file does.
  if (L.current.handle && AdxfReadFailed(L.current.handle)) {
    loader_finish_head(false);
    return;
  }
  uint32_t piece = L.piece, sectors = L.piece_sectors;
  L.current.consumed += sectors;
  if (L.current.consumed < L.current.size) loader_read_piece();
  // deliver_piece works on L.piece, which already describes the next read, so the finished piece
  // is put in its place for the call and the next one restored afterwards.
  uint32_t keep_piece = L.piece, keep_sectors = L.piece_sectors;
  L.piece = piece;
  L.piece_sectors = sectors;
  deliver_piece();
  L.piece = keep_piece;
  L.piece_sectors = keep_sectors;
  if (L.current.consumed >= L.current.size) loader_finish_head(true);
}

// The main cache over what lies above top. A top so near the end of main memory that not even
// a chain's two headers fit leaves the cache empty, for every byte there is resident data.
void build_main_cache(uint32_t top) {
  // From now on the cache lies above the resident top and must move when the top rises.
  sys_set_resident_top_listener(loader_cache_move_start);
  uint32_t room =
      top < kMainEnd && kMainEnd - top > kCacheMargin ? kMainEnd - top - kCacheMargin : 0;
  uint32_t size = std::min(room, kLoaderMainCacheMax);
  // Rounding down moves the start by less than a sector, which the margin takes up, so the cache
  // still begins above top.
  uint32_t start = (kMainEnd - 1 - size) & ~(kLoaderSectorSize - 1);
  L.cache_head = start;
  L.cache_size = 0;
  // With cache_size at 0 the walks find an empty range, and allocations go on to the prefetch
  // areas.
  if (size < 2 * kCacheBlockHeaderSize) return;
  // One address check for the whole cache, not one per mark: a checked build spent most of a
  // cache build checking.
  uint8_t* cache = emu::to_ptr<uint8_t>(start);
  // Spoils the first byte of any old tag. Otherwise a search for tags could stop at a header left
  // from an earlier chain. It has to run before write_chain, whose tags it would destroy.
  for (uint32_t off = 0; off + kCacheBlockHeaderSize <= size; off += 16) cache[off] = 'e';
  write_chain(start, size);
  L.cache_size = size;
}

// Returns once no handle is parked and no request is queued; prefetches may still be going on.
// Parked handles come first, because requests do not advance while one is left.
void wait_idle() {
  for (;;) {
    int slot = -1;
    for (int i = 0; i < kLoaderClosingSlots && slot < 0; ++i)
      if (L.closing[i]) slot = i;
    if (slot >= 0) {
      if (ADXF_GetStat(L.closing[slot]) != kAdxfStatReading) {
        ADXF_Close(L.closing[slot]);
        L.closing[slot] = nullptr;
      }
      loader_service();
    } else if (L.queue_count > 0) {
      loader_service();
    } else {
      return;
    }
    EmuWaitVSync(0);
  }
}

}  // namespace

void loader_init() {
  for (AdxfHandle*& h : L.closing) h = nullptr;
  // Kept across the reset, so a second start reuses the static console memory and does not take it
  // again.
  uint32_t buffers[2] = {L.read_buffer[0], L.read_buffer[1]};
  L = FileLoader{};
  L.current.file_id = -1;
  L.prefetch_enabled = true;
  L.spare_flag = 1;
  L.link.phase = LinkPhase::Done;
  // The console archive's set-up calls: nothing to do here, the archive layer opens plain files.
  EmuStreamNameStub(nullptr);
  EmuStreamSetupStub(nullptr);
  EmuStreamParamStub(nullptr);
  EmuStreamCallbackStub(nullptr, 0);
  AdxfOpenArchiveStub(kArchivePartition, "CDV:\\IMAGE.AFS", nullptr, nullptr);
  while (AdxfArchiveStatus(kArchivePartition) != kAdxfArchiveLoaded) {
    EmuStreamServerNoOp();
    EmuWaitVSync(0);
  }
  if (!buffers[0]) {
    uint8_t* p = static_cast<uint8_t*>(
        emu::console_static_bytes(2 * kLoaderPieceSectors * kLoaderSectorSize, kLoaderSectorSize));
    if (!p) loader_fatal("no console memory for the read buffers", -1);
    buffers[0] = emu::to_addr(p);
    // Both buffers come from one sector-aligned allocation, the second directly behind the first.
    buffers[1] = buffers[0] + kLoaderPieceSectors * kLoaderSectorSize;
  }
  L.read_buffer[0] = buffers[0];
  L.read_buffer[1] = buffers[1];
  L.default_destination = L.read_buffer[0];
}

// Adds a request at the queue's end, or returns -1 with nothing queued when it is full. A null reg
// asks for a plain copy to destination. With reg set, alloc must be set too, since the parser
// calls it for every entry it opens.
int32_t loader_request_id(int32_t id, uint32_t destination, LoaderRegisterFn reg,
                          LoaderAllocFn alloc) {
  if (L.queue_count >= kLoaderRequestSlots) return -1;
  LoadRequest& r = L.queue[L.queue_count++];
  r = LoadRequest{};
  r.file_id = id;
  r.destination = destination;
  r.reg = reg;
  r.alloc = alloc;
  return 0;
}

int32_t loader_request_name(const char* name, uint32_t destination, LoaderRegisterFn reg,
                            LoaderAllocFn alloc) {
  if (loader_request_id(kLoaderIdByName, destination, reg, alloc) < 0) return -1;
  // The slot was just cleared, so copying one byte less than the field holds leaves the name
  // terminated, cut if it is too long.
  std::strncpy(L.queue[L.queue_count - 1].name, name, sizeof(LoadRequest::name) - 1);
  return 0;
}

int32_t loader_request(int32_t id, LoaderRegisterFn reg, LoaderAllocFn alloc) {
  // Clearing the top bit keeps the number from being negative: 0x80000005 asks for file 5, and -1
  // can never be mistaken for no current file.
  return loader_request_id(id & 0x7fffffff, L.default_destination, reg, alloc);
}

// Finishes all earlier requests, then this one, and returns its size in whole sectors, as bytes.
// It must not be called from a load callback: the head request is still queued then and
// loader_service returns at once, so the wait would never end.
int32_t loader_read_sync(int32_t id, uint32_t destination) {
  wait_idle();
  if (loader_request_id(id, destination, nullptr, nullptr) < 0) return -1;
  wait_idle();
  return int32_t(L.current.size * kLoaderSectorSize);
}

// Closes at most one parked handle per call and still answers 1 for that call, so a caller has to
// poll until it gets 0. Prefetches do not count as busy.
int32_t loader_busy() {
  for (AdxfHandle*& h : L.closing) {
    if (!h) continue;
    if (ADXF_GetStat(h) != kAdxfStatReading) {
      ADXF_Close(h);
      h = nullptr;
    }
    return 1;
  }
  return L.queue_count > 0 ? 1 : 0;
}

void loader_close_current() {
  // Requests that are queued but not yet opened are left alone. A container still open is closed
  // and reported as cut short.
  if (L.current.file_id != -1) loader_finish_head(true);
}

void loader_next_area_read(const int32_t*) {}

uint32_t loader_set_flag(uint32_t value) {
  uint32_t old = L.spare_flag;
  L.spare_flag = value;
  return old;
}

int32_t loader_prefetch_find(int32_t id) {
  for (int i = 0; i < L.prefetch_count; ++i)
    if (L.prefetch[i].file_id == id) return i;
  return -1;
}

// Only notes the file; prefetch_step opens it later. A full list, a file already listed or the
// system flag makes this do nothing, without telling the caller.
void loader_prefetch_add(int32_t id) {
  if (sys_flag_word() & kSysFlagNoPrefetch) return;
  if (L.prefetch_count >= kLoaderPrefetchSlots || loader_prefetch_find(id) >= 0) return;
  PrefetchEntry& e = L.prefetch[L.prefetch_count++];
  e = PrefetchEntry{};
  e.file_id = id;
  e.state = kPrefetchQueued;
}

void loader_prefetch_cancel(int32_t id) {
  int i = loader_prefetch_find(id);
  if (i >= 0) {
    PrefetchEntry& e = L.prefetch[i];
    e.file_id = -1;
    e.state = kPrefetchOpened;
    if (e.handle) {
      ADXF_StopNw(e.handle);
      park_handle(e.handle);
      e.handle = nullptr;
    }
    remove_prefetch_entry(i);
  }
  // Runs even when the file has no entry, so blocks left without one are freed too.
  free_file_blocks(id);
}

// Also closes one stopped parked handle and answers true for that call. An entry that is queued,
// or waiting with a stopped handle, does not count.
bool loader_prefetch_busy() {
  for (int i = 0; i < L.prefetch_count; ++i) {
    const PrefetchEntry& e = L.prefetch[i];
    if (e.state == kPrefetchReading) return true;
    if (e.handle) {
      int32_t st = ADXF_GetStat(e.handle);
      if (st == kAdxfStatReading || st == kAdxfStatReadEnd) return true;
    }
  }
  for (AdxfHandle*& h : L.closing) {
    if (h && ADXF_GetStat(h) == kAdxfStatStop) {
      ADXF_Close(h);
      h = nullptr;
      return true;
    }
  }
  return false;
}

void loader_prefetch_enable() { L.prefetch_enabled = true; }
// A read under way is not stopped here; the next loader_service that gets past its handle check
// abandons it.
void loader_prefetch_disable() { L.prefetch_enabled = false; }

void loader_prefetch_register(uint32_t address, uint32_t size) {
  uint32_t start = (address + 15) & ~15u;
  // Address 0x1004 with size 0x10000 gives start 0x1010 and end 0x11010. Rounding the end up can
  // pass the caller's range by up to 15 bytes, which the sector held back below covers. A sum that
  // wraps round gives an end below the start and is refused.
  uint32_t end = (address + size + 15) & ~15u;
  if (end < start || end - start < kPrefetchAreaMin) return;
  uint32_t usable = end - start - kLoaderSectorSize;
  for (int i = 0; i < kLoaderAreaSlots; ++i) {
    PrefetchArea& a = L.areas[i];
    if (a.base) continue;
    a = PrefetchArea{start, usable, true};
    write_chain(start, usable);
    DbgPrintTaggedFiltered("DVD", "[CDVD PREFETCH_REGIST] (%d) ADDR = 0x%08X (Size=%dKB)\n", i,
                           start, int(usable / 1024));
    return;
  }
  loader_fatal("no free prefetch-area entry", -1);
}

// base must be the rounded start that loader_prefetch_register stored, 0x1010 for an area given as
// 0x1004. The slot stays taken but inactive, so loader_prefetch_area_reset can set it up again,
// and prefetching is switched off as a whole.
void loader_prefetch_area_drop(uint32_t base) {
  for (PrefetchArea& a : L.areas) {
    if (!a.base || a.base != base) continue;
    // One address check for the whole area, as the cache build does.
    if (a.size >= 4) {
      uint8_t* area = emu::to_ptr<uint8_t>(a.base);
      if constexpr (emu::kCheckedMemory)
        if (!emu::mem_range_ok(a.base, a.size)) emu::mem_fault(a.base, a.size);
      for (uint32_t off = 0; off + 4 <= a.size; off += 16)
        if (tag_at(area + off)) area[off] = 'e';
    }
    a.active = false;
    L.prefetch_enabled = false;
    return;
  }
}

void loader_prefetch_area_reset(uint32_t base) {
  for (PrefetchArea& a : L.areas) {
    if (!a.base || a.base != base) continue;
    // Adds back the sector that registering held back, so the area comes out at the same size each
    // time. The slot is cleared before the call so that it can be taken again.
    uint32_t size = a.size + kLoaderSectorSize;
    a = PrefetchArea{};
    loader_prefetch_register(base, size);
    L.prefetch_enabled = true;
    return;
  }
}

void loader_cache_build() { build_main_cache(g_System.resident_top); }

// Gives up the cache below the new top and keeps the chain from the first block header found above
// it. Files that lose blocks this way are read from disc when a request reaches the missing
// sectors.
void loader_cache_move_start(uint32_t new_top) {
  if (new_top <= L.cache_head) return;
  uint32_t end = L.cache_head + L.cache_size;
  uint32_t p = (new_top + kLoaderSectorSize - 1) & ~(kLoaderSectorSize - 1);
  uint32_t q = p;
  while (q < end && !has_tag(q)) q += 16;
  if (q >= end) {
    // The system object tells us the new top before it stores it.
    build_main_cache(std::max(new_top, g_System.resident_top));
    return;
  }
  uint32_t start = q;
  // A larger gap before that header becomes a free block in front of the chain; a smaller one is
  // left unused.
  if (q - p > kMoveStartGap) {
    write_block(p, q, kCacheIdFree);
    start = p;
  }
  L.cache_head = start;
  // The range now reaches the end of main memory, but walks along the chain still stop at its end
  // block.
  L.cache_size = kMainEnd - start;
}

// Tries the main cache first, then the active areas in slot order. The block may be smaller than
// count, and 0 means that no chain had a usable one.
uint32_t loader_cache_alloc(int32_t id, uint32_t first, uint32_t count) {
  if (uint32_t b = alloc_in_chain(L.cache_head, L.cache_head + L.cache_size, id, first, count))
    return b;
  for (const PrefetchArea& a : L.areas) {
    if (!a.base || !a.active) continue;
    if (uint32_t b = alloc_in_chain(a.base, a.base + a.size, id, first, count)) return b;
  }
  return 0;
}

// Empties the main cache and the active areas and forgets every prefetch. Each open prefetch
// handle needs a free closing slot here.
void loader_cache_reset() {
  loader_cache_build();
  for (const PrefetchArea& a : L.areas)
    if (a.base && a.active) write_chain(a.base, a.size);
  for (int i = 0; i < L.prefetch_count; ++i) {
    PrefetchEntry& e = L.prefetch[i];
    e.file_id = -1;
    e.state = kPrefetchOpened;
    park_handle(e.handle);
    e = PrefetchEntry{};
  }
  L.prefetch_count = 0;
  L.filling_block = 0;
}

void loader_service() {
  // A load callback that calls back into the service returns here at once, so the piece being
  // delivered is not disturbed.
  if (L.service_running) return;
  L.service_running = true;
  stream_poll();
  EmuStreamServerNoOp();
  // Counted before the loop below closes anything, so after the last parked handle is closed a
  // request still waits for the next call.
  const int closing = closing_count();
  for (int i = 0; i < L.prefetch_count; ++i) {
    const PrefetchEntry& e = L.prefetch[i];
    // A handle that is still stopping holds back everything below, requests included, until the
    // prefetch has really let go of the disc.
    if (e.state != kPrefetchReading && e.handle && ADXF_GetStat(e.handle) != kAdxfStatStop) {
      L.service_running = false;
      return;
    }
  }
  prefetch_step(closing);
  // A request or a starting stream always takes the disc from a prefetch.
  if (!L.prefetch_enabled || L.queue_count > 0 || !stream_none_starting()) abandon_prefetch_reads();
  for (AdxfHandle*& h : L.closing) {
    if (!h) continue;
    if (ADXF_GetStat(h) != kAdxfStatReading) {
      ADXF_Close(h);
      h = nullptr;
    }
    // Only the first occupied slot is looked at in each call, whether or not it could be closed.
    break;
  }
  if (L.queue_count > 0 && stream_none_starting() && closing == 0) requests_step();
  L.service_running = false;
}
