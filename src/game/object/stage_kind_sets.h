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
// The event props' travel, spin and frame count (class-5 kinds 0x65, 0x72, 0x82).
inline constexpr uint32_t kEventPropWorkBytes = 32;
// The leaper's target and flight, and the em0d burst's six piece records (class-5 kinds 0x1c
// and 0x25).
inline constexpr uint32_t kLeaperWorkBytes = 40;
inline constexpr uint32_t kBurstWorkBytes = 6 * 32;
// The gear machine's three wheel spins, its lamp's colour, and the keyframed mechanism's nine
// joint records (class-5 kinds 0x49, 0x57 and 0x4b).
inline constexpr uint32_t kGearWorkBytes = 12;
inline constexpr uint32_t kGearLampWorkBytes = 4;
inline constexpr uint32_t kKeyedWorkBytes = 9 * 28;
// The planks' bob and tumble records (class-5 kind 0x4d).
inline constexpr uint32_t kPlankJoints = 32;
inline constexpr uint32_t kPlankWorkBytes = 5 * 8 + kPlankJoints * 8;
// The event debris' source, fade and eight piece records (class-5 kind 0x47).
inline constexpr uint32_t kDebrisPieces = 8;
inline constexpr uint32_t kDebrisWorkBytes = 16 + 48 * kDebrisPieces;
