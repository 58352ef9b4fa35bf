#pragma once
// The background collision world: the area's collision chunk (vertices and triangles, each
// triangle tagged with the cells of an 8 x 8 grid it touches) copied into per-cell lists of
// built triangles with their planes, and the 24 moving groups' lists and movement slots.
//
// The world is one record in console memory: the bodies in it and the polygons it lists are
// named by 32-bit words of other records. Its list storage comes from the game heap, which every
// area load rebuilds, and so does the world.
#include <cstdint>

#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

// The type-27 chunk. All values little-endian, read through collision_chunk_* below.
// Header, 8 bytes: vertex count, triangle count, a third count no query reads, 2 bytes unread.
// Then the vertices (12 bytes each: x, y, z floats) and the triangles (32 bytes each).
inline constexpr uint32_t kCollisionChunkHeaderBytes = 8;
inline constexpr uint32_t kCollisionChunkVertexBytes = 12;
inline constexpr uint32_t kCollisionChunkTriangleBytes = 32;

struct CollisionChunkHeader {
  uint16_t vertex_count;
  uint16_t triangle_count;
  uint16_t third_count;
};

// A triangle of the chunk (32 bytes): cell masks (cells 0-31, cells 32-63) at 0 and 4, words
// copied unchanged at 8, 12 and 20, the flags word at 16, signed 16-bit vertex indices at 24,
// 26 and 28, 2 bytes unread.
struct CollisionChunkTriangle {
  uint64_t cells;
  uint32_t words[2];  // chunk offsets 8 and 12
  uint32_t flags;
  uint32_t word20;  // chunk offset 20
  int16_t vertex[3];
};

// A mask over the 8 x 8 cells: bit z x 8 + x.
using CollisionCellMask = uint64_t;
inline constexpr int32_t kCollisionGridCells = 8;  // per side
inline constexpr uint32_t kCollisionCells = 64;
inline constexpr uint32_t kCollisionGroups = 24;
inline constexpr uint32_t kCollisionRadiusSlots = 32;
inline constexpr uint16_t kCollisionAreaCodes = 0xfff;  // exponent table: codes 0x000-0xffe
inline constexpr uint8_t kCollisionGridExponentDefault = 10;
inline constexpr float kCollisionDefaultValue = 500.0f;  // the area state's collision default

// Flag bits that sort a triangle into its list (the queries match further bits).
inline constexpr uint32_t kCollisionFlagGroup = 0x10000000;  // moving-group triangle
inline constexpr uint32_t kCollisionFlagOff = 0x80000000;    // group triangle switched off
inline constexpr uint32_t kCollisionFlagTopByte = 0xff000000;
inline constexpr uint32_t kCollisionFlagFloorByte = 0x000000ff;
inline constexpr uint32_t kCollisionFlagWallByte = 0x0000ff00;
inline constexpr uint32_t kCollisionFlagThirdByte = 0x00ff0000;
inline constexpr uint32_t kCollisionFlagFloor = 0x1;   // the floor bit queries match
inline constexpr uint32_t kCollisionFlagWall = 0x100;  // the wall bit queries match

// The built triangle: one per chunk triangle and touched cell (112 bytes).
struct CollisionPolygon {
  CollisionCellMask cells;  // grows as a moving group carries it over further cells
  uint32_t words[2];        // chunk offsets 8 and 12
  uint32_t flags;           // the flags word; bit 0x80000000 toggled on group triangles
  uint32_t word20;          // chunk offset 20
  uint32_t spare18[2];
  Vec4 vertex[3];  // A, B, C; w = -1.0
  Vec4 plane;      // unit normal of (B - A) x (C - B); w = -(normal . A)
  uint32_t visit;  // 0 or 1: the wall solvers' mark within one query
  uint32_t spare64[3];
};
static_assert(sizeof(CollisionPolygon) == 112);

// The lists of one kind: per cell an entry count and the cell's first entry.
enum CollisionListKind : uint32_t {
  kCollisionListFloor,
  kCollisionListWall,
  kCollisionListThird,
  kCollisionListUnused,  // never filled; nothing reads it
  kCollisionListKinds
};
struct CollisionCellLists {
  uint16_t count[kCollisionCells];
  emu::cptr<CollisionPolygon> first[kCollisionCells];
};

struct CollisionGroupList {
  uint32_t count;
  emu::cptr<CollisionPolygon> first;
};

// One movement slot per group number (80 bytes).
inline constexpr uint32_t kCollisionEndSwitchOn = 0x1;
inline constexpr uint32_t kCollisionEndSwitchOff = 0x2;
struct CollisionGroupMove {
  Vec4 delta;          // per frame
  Vec4 start;          // the request's from point
  Vec4 start_copy[2];  // the first is refreshed on every moving frame
  uint32_t end_mode;   // kCollisionEnd*
  uint32_t frames_left;
  uint8_t moving;  // 1 while frames remain
  uint8_t group;
  int16_t turn_step[3];  // about x, y, z per frame; kept, triangles are only translated
};
static_assert(sizeof(CollisionGroupMove) == 80);

// A movement request as scripts and stage objects hand it over (64 bytes).
struct CollisionGroupRequest {
  uint32_t group;
  uint32_t frames;
  int16_t turn[3];  // totals about x, y, z
  uint16_t end_mode;
  uint32_t spare10[4];
  Vec4 from;
  Vec4 to;
};
static_assert(sizeof(CollisionGroupRequest) == 64);

// Where each kind of list takes its heap block.
enum CollisionStorageKind : uint32_t {
  kCollisionStoreFloor,
  kCollisionStoreWall,
  kCollisionStoreThird,
  kCollisionStoreGroup,
  kCollisionStoreKinds
};

struct CollisionWorld {
  uint8_t group_slot_count;  // 24 after a build, 0 before any
  uint8_t has_groups;        // 1 when the chunk has any moving-group triangle
  uint16_t vertex_count;     // 0: no collision data, every query finds nothing
  uint16_t triangle_count;
  uint16_t third_count;
  uint32_t chunk;  // console address of the chunk being built (the current collision chunk)
  uint32_t chunk_size;
  uint32_t vertices;  // console addresses into the chunk
  uint32_t triangles;
  uint32_t triangles_end;
  emu::cptr<CollisionBody> radius_bodies[kCollisionRadiusSlots];
  uint16_t radius_count;
  CollisionGroupMove groups[kCollisionGroups];
  CollisionCellLists lists[kCollisionListKinds];
  CollisionGroupList group_lists[kCollisionGroups];
  emu::cptr<CollisionPolygon> storage[kCollisionStoreKinds];
  uint8_t grid_exponents[kCollisionAreaCodes];
  CollisionBody probe;  // the world's own line-of-sight body
};

// The one world, carved on first use (with its exponent table written); null only when the
// static region is full.
CollisionWorld* collision_world_get();

// The grid exponent of an area code (10 for codes outside the table).
uint8_t collision_grid_exponent(uint16_t area);

// Builds the lists from the world's chunk (see collision_data_load in object_services.h). A
// chunk whose counts or vertex indices do not fit its size, or whose lists the game heap cannot
// hold, is refused with one report: the world then holds no collision data.
void collision_grid_build();

// The cell coordinate of a world x or z: truncate(v) / grid size, both toward zero. Values
// beyond the integer range (and NaN) land far outside the grid; so does everything while the
// area state holds no grid size.
int32_t collision_cell_coord(float v);
// The bit of cell (x, z) when both lie in 0..7, else 0.
CollisionCellMask collision_cell_bit(int32_t x, int32_t z);
// Every cell of the rectangle between the cells of a and b (indices limited to at most 7);
// empty when a lower corner index is negative.
CollisionCellMask collision_cells_of_segment(const Vec4& a, const Vec4& b);
// The cell of p when it lies in the grid; with mode non-zero also the cells of p moved by
// 2 x the body's radius along +x, -x, +z and -z that lie in the grid.
CollisionCellMask collision_cells_of_sphere(const CollisionBody* body, const Vec4& p, int32_t mode);

// The group a moving-group triangle belongs to (0-23), or -1 for a group sum of 0: the sum of
// n over set bits 1..6 of the low byte, or when that byte is 0 of n - 8 over bits 9..14.
int32_t collision_group_of_flags(uint32_t flags);
// The group of a carrying floor: the same sum over bits 1..6 only; -1 for 0.
int32_t collision_floor_group_of_flags(uint32_t flags);

// Little-endian loads from chunk bytes, no alignment assumed; callers check the span.
uint16_t collision_chunk_u16(const uint8_t* p);
uint32_t collision_chunk_u32(const uint8_t* p);
float collision_chunk_f32(const uint8_t* p);
CollisionChunkHeader collision_chunk_header(const uint8_t* p);
Vec4 collision_chunk_vertex(const uint8_t* p);  // w = -1.0
CollisionChunkTriangle collision_chunk_triangle(const uint8_t* p);
