#pragma once
// The grapple point (stage object class 5, kind 0x1e) as the chain-weapon character reads it
// through its lock: the records its block holds once a chain has caught it, its velocity (the
// object's move vector), and the two stage-object services the haul asks for, which the start-up
// links in.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kGrappleClass = 5;
inline constexpr uint8_t kGrappleKind = 0x1e;

// The hold record a type record names. For point type 8 the first 16-bit word is the haul time in
// frames and the first 32-bit word the platform's move time.
struct GrappleHold {
  float point[3];
  float height;
  uint16_t frames;
  uint8_t spare[10];
  float top;
};
static_assert(sizeof(GrappleHold) == 32 && offsetof(GrappleHold, top) == 28);

// The 60-byte type record of a point.
struct GrappleType {
  uint32_t type;  // 0-8
  uint8_t spare[36];
  float far_point[3];
  float apex;
  emu::cptr<GrappleHold> hold;
};
static_assert(sizeof(GrappleType) == 60 && offsetof(GrappleType, far_point) == 40);

// The kind's block (the object's extra work): its placement record, the type record once a chain
// has caught it, the movement timer of a carrying point, and whether the chain throw may aim at
// it.
struct GrappleWork {
  uint8_t placement[24];
  emu::cptr<GrappleType> type;
  uint16_t timer;
  uint16_t total;
  uint8_t ready;  // non-zero: the chain throw may aim at the point
  uint8_t spare[3];
};
static_assert(sizeof(GrappleWork) == 36);

// The locked grapple point with its records; all null unless the lock is a valid grapple point
// whose block and type record (and hold record) are there.
struct Pl01Grapple {
  GameObject* object = nullptr;
  GrappleWork* work = nullptr;
  const GrappleType* type = nullptr;
  const GrappleHold* hold = nullptr;
};
// True with out filled when the lock target is a valid grapple point with its block and records.
bool pl01_grapple_locked(GameObject* player, Pl01Grapple* out);
// True when the object is a grapple point (class and kind alone).
bool pl01_is_grapple(const GameObject* object);
// The point's velocity: its move vector.
Vec4& pl01_grapple_velocity(GameObject* point);

// The stage objects' services: whether the game flag the point's placement names is set, and the
// platform sent toward a point over a number of frames. An empty entry answers 0 / does nothing.
struct Pl01GrappleLink {
  int32_t (*flag_test)(GameObject* point) = nullptr;
  void (*move_to)(const Vec4* point, uint32_t frames) = nullptr;
};
void pl01_grapple_link_install(const Pl01GrappleLink& link);
const Pl01GrappleLink& pl01_grapple_link();
