#pragma once
// The stage-object kind numbers that have no routines of their own and fall back to the hit
// shell: the kind tables and the descriptor rows both sort kinds by them.
#include <cstdint>
#include <initializer_list>

struct KindRange {
  uint8_t first, last;
};
constexpr bool listed(uint8_t kind, std::initializer_list<KindRange> ranges) {
  for (const KindRange& r : ranges)
    if (kind >= r.first && kind <= r.last) return true;
  return false;
}

constexpr bool class5_shell_kind(uint8_t k) {
  return listed(k,
                {{0x00, 0x13}, {0x19, 0x19}, {0x1b, 0x1b}, {0x20, 0x24}, {0x29, 0x29}, {0x37, 0x39},
                 {0x3c, 0x3c}, {0x3f, 0x43}, {0x4f, 0x4f}, {0x52, 0x52}, {0x6e, 0x6f}, {0x73, 0x73},
                 {0x7b, 0x7c}, {0x7e, 0x7e}, {0x81, 0x81}, {0xaf, 0xaf}, {0xbb, 0xbb}, {0xc8, 0xc8},
                 {0xd6, 0xd6}, {0xdf, 0xe0}, {0xec, 0xec}, {0xf1, 0xf1}, {0xf4, 0xff}});
}
constexpr bool class6_shell_kind(uint8_t k) {
  return listed(k, {{0x0e, 0x0e},
                    {0x1c, 0x1d},
                    {0x30, 0x30},
                    {0x35, 0x3e},
                    {0x51, 0x52},
                    {0x91, 0x92},
                    {0xa7, 0xab},
                    {0xb1, 0xb1},
                    {0xb8, 0xb8},
                    {0xba, 0xfc},
                    {0xfe, 0xff}});
}

// The hit shell's work area (class-5 kind 0 and the kinds that take its row).
inline constexpr uint32_t kHitShellWorkBytes = 32;
// The moving props' work area (kinds 0xb9 and 0xe3).
inline constexpr uint32_t kFlightWorkBytes = 20;
// The item pickup's work area (kind 0xa3).
inline constexpr uint32_t kPickupWorkBytes = 64;
// The struck switches' work area (kind 0xe8): their hit volume's frame and their lit time.
inline constexpr uint32_t kSwitchWorkBytes = 80;
// The warp portal's frame, radii, destination and counts (class-5 kind 0xe6).
inline constexpr uint32_t kPortalWorkBytes = 128;
// The breakables' work area (their timers, hit guard and one 48-byte record per piece).
inline constexpr uint32_t kShatterPieces = 32;
inline constexpr uint32_t kShatterWorkBytes = 16 + 48 * kShatterPieces;
// The work areas of the class-6 shattering scenery: the cracking panel's 32 piece records, the
// sign's rectangle and clock.
inline constexpr uint32_t kPanelWorkBytes = 4 + 32 * 28;
inline constexpr uint32_t kSignWorkBytes = 8;
// The shattering boulder's 48 piece records and its fade.
inline constexpr uint32_t kBoulderWorkBytes = 4 + 48 * 28;
// The four-arm body's eight slot records (two per arm).
inline constexpr uint32_t kArmWorkBytes = 8 * 128;
// A swapping puzzle piece's work (class-6 kind 0x56, class-7 kind 1).
inline constexpr uint32_t kSwapPieceWorkBytes = 32;
// The machines' speed, its change and their frame count (class-6 kinds 0x44, 0x4d, 0x53).
inline constexpr uint32_t kMachineWorkBytes = 12;
// The thrown objects' work (class-5 kinds 0x80, 0x9a, 0xe1, 0xe2): the breakables' piece
// records, then the flight's velocity and goal.
inline constexpr uint32_t kThrowWorkBytes = kShatterWorkBytes + 32;
// The falling rocks' timers and the stones' fall (class-5 kind 0xe4).
inline constexpr uint32_t kRockWorkBytes = 12;
// The splitting pillar's two pieces and its flicker timers.
inline constexpr uint32_t kPillarWorkBytes = 2 * 48 + 16;
// The barricades' eight piece records and their own fall's, the hit guard and the view byte.
inline constexpr uint32_t kBarricadeWorkBytes = 9 * 32 + 4;
// The board barricade's 48 board records and its hit guard.
inline constexpr uint32_t kBoardWorkBytes = 4 + 48 * 32;
// The armour debris's eight piece counters.
inline constexpr uint32_t kArmourDebrisWorkBytes = 16;
// The event set pieces' timers, fall and carried object (class-5 kinds 0x86, 0x87, 0xaa); the
// falling pillars keep the breakables' piece records in front of them.
inline constexpr uint32_t kSetPieceWorkBytes = 32;
inline constexpr uint32_t kFallingPillarWorkBytes = kShatterWorkBytes + kSetPieceWorkBytes;
// The stage-7 machinery: the swinging kinds' speed, acceleration and angle (0xac, 0xd5, also the
// counters of 0xad and the shuttling blocks' speed), the pistons' phase and key curve (0xce), the
// turning mechanism's curve (0xd0), the circling objects' start point and counters (0xd1, 0xd2).
inline constexpr uint32_t kSwingWorkBytes = 16;
inline constexpr uint32_t kPistonWorkBytes = 64;
inline constexpr uint32_t kKeyCurveWorkBytes = 8;
inline constexpr uint32_t kCirclerWorkBytes = 32;
