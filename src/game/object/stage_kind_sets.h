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
// The raft's route, pull and ride (class-5 kind 0x99).
inline constexpr uint32_t kRaftWorkBytes = 144;
// The hook point's record, flight and glow (class-5 kind 0x1e).
inline constexpr uint32_t kHookWorkBytes = 72;
// The sinking platform's stage and its collision-group move (class-5 kind 0x4c).
inline constexpr uint32_t kPlatformWorkBytes = 96;
// The pushed raft's body, counts and drift (class-5 kind 0x55).
inline constexpr uint32_t kPushedRaftWorkBytes = 192;
// The splitting pillar's two pieces and its flicker timers.
inline constexpr uint32_t kPillarWorkBytes = 2 * 48 + 16;
// The barricades' eight piece records and their own fall's, the hit guard and the view byte.
inline constexpr uint32_t kBarricadeWorkBytes = 9 * 32 + 4;
// The board barricade's 48 board records and its hit guard.
inline constexpr uint32_t kBoardWorkBytes = 4 + 48 * 32;
// The armour debris's eight piece counters.
inline constexpr uint32_t kArmourDebrisWorkBytes = 16;
// The seals' vanishing count and orb store (kinds 0x3d, 0x3e, 0x88-0x90); the barrier's frame
// and size (kind 0x45).
inline constexpr uint32_t kSealWorkBytes = 16;
inline constexpr uint32_t kBarrierWorkBytes = 80;
// The wave levers' glow point and moves (kinds 0x75, 0x77, 0x79); the gates' times (0x76, 0x78,
// 0x7a).
inline constexpr uint32_t kLeverWorkBytes = 48;
inline constexpr uint32_t kGateWorkBytes = 8;
// The level seals' wait and frame events (kinds 0xb1-0xb6).
inline constexpr uint32_t kLevelSealWorkBytes = 4;
// The collapsing barrier's frame and fade (kind 0x7d), the cut prop's moves (0x7f), the hazard's
// swing count (0x84).
inline constexpr uint32_t kCollapseWorkBytes = 80;
inline constexpr uint32_t kMoveWorkBytes = 32;
inline constexpr uint32_t kHazardWorkBytes = 4;
// The pull-down block's floor and fall (kind 0x1a).
inline constexpr uint32_t kPullBlockWorkBytes = 8;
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
// The final stage's gates (two leaf matrices, the joints' rest places, a frame count), the
// collapsing wall's fifteen falling pieces, the frame counts of its bridge, dynamos and core,
// the spinning piece's spin row and stage-model matrix, the shell's seven pieces and the
// event debris' joint records (class-6 kinds 0x98-0xaf).
inline constexpr uint32_t kFinalGateWorkBytes = 2 * 64 + 2 * 16 + 16;
inline constexpr uint32_t kFinalWallPieces = 15;
inline constexpr uint32_t kFinalWallWorkBytes = kFinalWallPieces * 24 + 8;
inline constexpr uint32_t kFinalTimerWorkBytes = 8;
inline constexpr uint32_t kFinalSpinWorkBytes = 64 + 32;
inline constexpr uint32_t kFinalShellPieces = 7;
inline constexpr uint32_t kFinalShellWorkBytes = kFinalShellPieces * 32 + 16;
inline constexpr uint32_t kFinalDebrisJoints = 4;
inline constexpr uint32_t kFinalDebrisWorkBytes = kFinalDebrisJoints * 16 + 16;
