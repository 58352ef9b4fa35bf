#pragma once
// Descriptor rows: what an object of a class and kind is made of. Each class has its own table,
// then one shared table is searched (class 2 has only that one); the first match counts.
#include <cstdint>

struct ObjectDescriptor {
  uint8_t cls;  // 0xff ends a table
  uint8_t kind;
  uint8_t hit_volumes;
  uint8_t spheres;
  uint8_t shadow_records;
  uint8_t sequence_players;
  uint8_t motion_kind;  // 0: no motion controller
  uint8_t motion_layers;
  uint8_t motion_records;
  uint8_t motion_options;
  uint32_t work_size;  // the whole record of the class
  uint32_t extra_size;
};

inline constexpr uint8_t kDescriptorEnd = 0xff;
// The extra work of class 5's kind 0x44, the broken-off pieces of an enemy: their flight.
inline constexpr uint32_t kBrokenPiecesWork = 464;
// The extra work of the parts enemies throw (kinds 0xcb, 0xda, 0xe9, 0xee and 0xf8): the matrix
// of the joint they leave from, their flight and their thrower (game/part/thrown_part_work.h).
inline constexpr uint32_t kThrownPartWork = 112;
// em21's thrown blade (0x8a): its velocity, fall and flight frames.
inline constexpr uint32_t kBladeFlightWork = 48;
// The sword's wave parts (kinds 0x09 and 0x0a): their frame matrix, velocity, owner and timers.
inline constexpr uint32_t kWavePartWork = 112;
// The quake pillars (kind 0x38): their frame matrix, caster, target, level, order and timers.
inline constexpr uint32_t kPillarPartWork = 80;
// The sword wave (kind 0x37): its frame matrix, start, aim point, caster, velocity and timers.
inline constexpr uint32_t kSwordWavePartWork = 128;
// em27's tongue (0xde): its frame matrix and its two ends; em0e's flyer (0xf2): its frame
// matrix, target and counters.
inline constexpr uint32_t kTonguePartWork = 96;
inline constexpr uint32_t kFlyerPartWork = 96;
// The break-away piece (0xa9): its fall; the archer's bow (0xaa): its string; the arrow (0xab):
// its archer, counters and flight.
inline constexpr uint32_t kPiecePartWork = 48;
inline constexpr uint32_t kBowPartWork = 80;
inline constexpr uint32_t kArrowBowPartWork = 32;
// em03's staff and ground wave (0xac, 0xad): the wave's frame and step, the rings' turns.
inline constexpr uint32_t kStaffPartWork = 112;
// em04's shot (0xb2): the frame its volume lies in and its frames left.
inline constexpr uint32_t kEm04ShotPartWork = 80;
// em06's flail (0xb8, 0xba): its chain's points and velocities and its extra draw record.
inline constexpr uint32_t kFlailPartWork = 208;
// em34's burrowing creature (0xf7): its attack row, body and window bytes and its countdown.
inline constexpr uint32_t kBurrowerPartWork = 16;
// The area traps: the geyser's splash volume (0x72), the lightning strike (0x75), the advancing
// wall (0x77), the core strikes (0x7a) and the arrows (0x7e), each with its frame matrix first.
inline constexpr uint32_t kSplashPartWork = 80;
inline constexpr uint32_t kStrikePartWork = 80;
inline constexpr uint32_t kWallPartWork = 96;
inline constexpr uint32_t kCorePartWork = 80;
inline constexpr uint32_t kArrowPartWork = 80;
// The hanging damage column (kind 0x1a): its two points and its frame matrix.
inline constexpr uint32_t kColumnPartWork = 96;
// The rising-pieces burst (kind 0x19): up to 19 pieces' states, timers and scales, its type.
inline constexpr uint32_t kRisingPiecesWork = 160;
// The type-2 character's gun shots (kind 0x22): their muzzle frame, flight and gun.
inline constexpr uint32_t kShotPartWork = 112;
// The grenade (kind 0x25): its flight matrix, thrower and bounce counts; the launcher's shells
// (kind 0x27): their flight and phase.
inline constexpr uint32_t kGrenadePartWork = 80;
// The bow's arrow (kind 0x06): its shooter, what it is stuck in, its frame there and its flight.
inline constexpr uint32_t kBowShotPartWork = 112;
inline constexpr uint32_t kShellPartWork = 32;
// The companion's thrown object (kind 0x3b) and the hero's ground dome (kind 0x3c).
inline constexpr uint32_t kThrownObjectWork = 96;
inline constexpr uint32_t kDomeWork = 96;
// The stone fighters' sets and shards (kind 0xf5): their joint frames, pieces and fragments; and
// their short volumes and bind projectiles (kind 0xf6): a frame, two points, grid, row and owner.
inline constexpr uint32_t kStoneSetWork = 1216;
inline constexpr uint32_t kStoneVolumeWork = 112;
// The energy bolt (kind 0xd1): its frame, its two life counters and its firer's kind.
inline constexpr uint32_t kBoltPartWork = 80;
// The arena boss's thrown blade (kind 0x97): its frame, home and goal points, thrower and timers.
inline constexpr uint32_t kBladePartWork = 112;
// Its whirlwinds (kind 0x9d): their frame, chase offset, thrower, lane and timers.
inline constexpr uint32_t kWhirlwindPartWork = 96;
// Its falling strikes (kind 0x9a): their frame, boss and weapon, pattern, slot and points.
inline constexpr uint32_t kStrikePartSetWork = 128;
// The blade fighter's second weapon (kind 0xc5): its two phase counters; its blast (kind 0xc6):
// sixteen frames, its frames and the ground under it.
inline constexpr uint32_t kSegmentPartWork = 16;
inline constexpr uint32_t kBlastPartWork = 1040;
// The extra work of the target course's kinds 0xed, 0xef and 0xf0 (the target keeps its 16
// flying pieces there).
inline constexpr uint32_t kTargetCourseWork = 1056;
// The summoner's ground wave (kind 0x9b): its frame, thrower, speed, turns and floor normal.
inline constexpr uint32_t kEm1dWavePartWork = 96;
// Its weapon (kind 0x98): the pose its return starts from, its arc and rise, timers and flag.
inline constexpr uint32_t kEm1dWeaponPartWork = 96;
// The minion's beam (kind 0x9e): its frame, firer, wall marks, start and floor normal; its shot
// (kind 0x9f): its frame, firer and volume bits.
inline constexpr uint32_t kBeamPartWork = 112;
inline constexpr uint32_t kMinionShotPartWork = 80;
// The table index of the shared table (the class tables are 1-7).
inline constexpr uint32_t kDescriptorShared = 8;

// The record size of a class: head plus the class's layout.
uint32_t obj_work_size(uint8_t cls);
// Every class's table (1-7) and the shared one are built in. Replaces a class's table or the
// shared one's part rows; rows end with a 0xff class byte. Null restores the built-in table.
void obj_descriptor_install(uint32_t table, const ObjectDescriptor* rows);
// The row of (class, kind), first in the class's own table, then in the shared one; null when
// the pair has no row.
const ObjectDescriptor* obj_descriptor_find(uint8_t cls, uint8_t kind);
// The built-in tables.
const ObjectDescriptor* obj_descriptor_table(uint32_t table);
