#pragma once
// LINK containers: "LINK", an 8-bit entry count at offset 4, 16-byte entry headers from offset 8
// and the entries' data from offset 16 x (count + 1), back to back. The streaming parse reads a
// container piece by piece as its sectors arrive and puts every entry, unpacked when it is a
// packed block, straight into the place the allocation callback gives.
#include <cstdint>

inline constexpr uint32_t kLinkHeaderTableOffset = 8;
inline constexpr uint32_t kChunkHeaderSize = 16;
// Allocation results with this bit set: read past the entry, write nothing.
inline constexpr uint32_t kLoaderSkipBit = 0x80000000u;

inline constexpr uint32_t link_data_offset(uint32_t count) {
  return kChunkHeaderSize * (count + 1);
}

// 16 bytes, little-endian; the resource manager reads the same layout.
struct ResourceChunkHeader {
  uint8_t type;
  uint8_t id[3];  // id[2]: language and variant nibbles for some types
  uint32_t word;  // carried along, not interpreted here
  uint32_t size;  // bytes in the file; a packed entry's whole block (the parse puts the
                  // unpacked length here before the callbacks see it)
  uint32_t param;
};
static_assert(sizeof(ResourceChunkHeader) == kChunkHeaderSize);

inline uint32_t chunk_id(const ResourceChunkHeader& h) {
  return uint32_t(h.id[0]) | uint32_t(h.id[1]) << 8 | uint32_t(h.id[2]) << 16;
}

// The destination of the entry (a console address), null (fatal) or a value with bit 31 set.
using LoaderAllocFn = uint32_t (*)(uint32_t size, ResourceChunkHeader* header);
// Once per delivered entry, and with (0, null) when the container is finished.
using LoaderRegisterFn = int32_t (*)(uint32_t destination, ResourceChunkHeader* header);

struct LinkCallbacks {
  LoaderAllocFn alloc = nullptr;
  LoaderRegisterFn reg = nullptr;
  // The copy of the header table (16-byte aligned console memory, null when none is left).
  void* (*table_alloc)(uint32_t size) = nullptr;
  void (*table_free)(void* table) = nullptr;
};

enum class LinkPhase : uint8_t {
  Expect,   // the next piece is a file's first: it must begin with "LINK"
  Header,   // copying the header table, which may span pieces
  Entries,  // entries open and close in order
  Done,     // the container is finished or was given up; the file's remaining bytes are ignored
};

// The chunk-streaming state between pieces.
struct LinkStream {
  LinkPhase phase = LinkPhase::Done;
  uint32_t file_bytes = 0;  // the file's size; counts and sizes are checked against it
  uint32_t offset = 0;      // file offset of the next byte to parse
  uint8_t count = 0;
  uint8_t entries_left = 0;
  uint32_t header_left = 0;  // table and padding bytes still to come
  uint32_t header_copied = 0;
  ResourceChunkHeader* table = nullptr;
  uint32_t current = 0;  // index of the current header
  bool entry_open = false;
  bool packed = false;
  uint32_t destination = 0;
  uint32_t cursor = 0;
  uint32_t left = 0;  // bytes of the entry still to come
  uint32_t unpacked_length = 0;
  uint32_t entry_counter = 0;
  // The start of an entry that a piece boundary cut before it could be told packed or raw.
  uint8_t look[kChunkHeaderSize] = {};
  uint32_t look_len = 0;
  // Why the container was closed before its last entry (a count or size the file cannot hold, or
  // the file's end inside it); null while it is whole. The loader reports it with the file's name.
  const char* cut_short = nullptr;
};

enum class LinkResult : uint8_t {
  Ok,
  NotLink,    // a file's first piece does not begin with "LINK"
  AllocNull,  // the allocation callback returned null
};

// Prepares the stream for a new file of file_bytes bytes. A container still open must have been
// closed with link_parse_abort first.
void link_parse_start(LinkStream& s, uint32_t file_bytes);
// Parses one piece. A container whose counts or sizes run past the file is closed, its stream's
// cut_short saying why, and the rest of the file ignored.
LinkResult link_parse_piece(LinkStream& s, const uint8_t* piece, uint32_t length,
                            const LinkCallbacks& cb);
// Closes a container left open (a truncated file, a request ended early): the header copy freed,
// no further callback, and unless report is false the stream's cut_short set. True when one was
// open.
bool link_parse_abort(LinkStream& s, const LinkCallbacks& cb, bool report = true);
