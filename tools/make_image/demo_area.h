#pragma once
// The first area of the made folder, 0x209, and what a new game needs in it: the area's data
// file (stage model with its texture set, light set, collision data, camera data, navigation
// zones and enemy set), the event file its script asks for, the hero's file (a jointed figure,
// its texture and its motions), its costume file, the three weapon files a new game may draw
// (the part's model and its motions) and the foot soldier's file, each built in code from the
// recipe beside it. The numbers below are the area's layout, which the tests read too.
#include <cstdint>
#include <vector>

#include "demo_image.h"

namespace demo_area {

// The room lies inside the collision grid's 8 x 8 cells of 1024 units (the area's grid exponent
// is the default 10). The room: a floor of square tiles at kFloorY over [kRoomX0, kRoomX1] x
// [kRoomZ0, kRoomZ1], a wall of kWallHeight along each side. The area script puts the player at its
// entry point (5730, 900, 7640), a little above the floor, so a new game starts with a short fall.
inline constexpr float kFloorY = 880.0f;
inline constexpr float kRoomX0 = 4700.0f, kRoomX1 = 6700.0f;
inline constexpr float kRoomZ0 = 4800.0f, kRoomZ1 = 8000.0f;
inline constexpr float kTile = 400.0f;
// The walls stand higher than the camera's eye (kEyeUp above the ground, the platform's top
// included), so every ray the camera casts downward meets the room's floor or its walls.
inline constexpr float kWallHeight = 1000.0f;

// The platform against the far wall (low z) and the ramp that leads up to it from the floor.
inline constexpr float kRampX0 = 5100.0f, kRampX1 = 5900.0f;
inline constexpr float kPlatformY = 1040.0f;
inline constexpr float kPlatformZ1 = 6000.0f;  // the platform spans [kRoomZ0, kPlatformZ1]
inline constexpr float kRampZ1 = 6800.0f;      // the ramp climbs from kRampZ1 to kPlatformZ1

// The floor's height at (x, z): the ramp's slope, the platform's top or the floor.
float ground_height(float x, float z);

// The camera's two zones: paths of cross-sections kZoneStep apart across the room along -z,
// which together cover its whole floor, so no step of the player leaves them: zone 1 the floor
// from the near wall (kZone1Z) to kZoneSplitZ, zone 2 the ramp and the platform on to the far
// wall (kZone2Z). A section's eye stands kEyeUp above the ground at the section's middle and
// kEyeBack behind it (+z), never closer than kEyeWallGap to the near wall, and looks at the
// ground kLookAhead ahead (-z) with focal length kFocal. Eye and target follow the player across
// the room by the shares kEyeFollow and kTargetFollow of his step aside from the path's middle,
// so the player stays near the middle of the picture whichever way he walks.
inline constexpr float kZone1Z = kRoomZ1, kZoneSplitZ = 6800.0f, kZone2Z = kRoomZ0;
inline constexpr float kZoneStep = 400.0f;
inline constexpr float kEyeUp = 800.0f, kEyeBack = 300.0f, kEyeWallGap = 40.0f;
inline constexpr float kLookAhead = 400.0f, kFocal = 300.0f;
inline constexpr float kEyeFollow = 0.9f, kTargetFollow = 1.0f;
inline constexpr float kZoneMargin = 2000.0f;

// The hero's figure: its joints (the hand, back and second-hand joints the weapons hang on are
// among them) and the height of its head above its root.
inline constexpr uint32_t kHeroJoints = 48;
inline constexpr float kHeroHeight = 160.0f;

// The motions of the hero's bank (bank 0) and of the weapon's (bank 1) that the demo makes.
inline constexpr uint32_t kMotionRestart = 48, kMotionWalk = 49, kMotionRun = 50;
inline constexpr uint32_t kMotionStand = 51;  // of bank 1
inline constexpr uint32_t kMotionAttack = 2;  // of bank 1: the basic combo's first step
// The frames of an attack in which the held weapon strikes.
inline constexpr uint32_t kHeroStrikeFirst = 10, kHeroStrikeLast = 13;
// The player moves by its motions' root channel: the walk carries the root kWalkSpeed units a
// frame forward (+z of the figure), the run kRunSpeed.
inline constexpr float kWalkSpeed = 5.0f, kRunSpeed = 12.0f;
// The walk's and the run's footstep events, one of each foot a loop.
inline constexpr uint32_t kHeroStepRight = 0x200, kHeroStepLeft = 0x100;

// The foot soldier (enemy kind 0) of the area's enemy set: it starts on the platform at
// (kSoldierStartX, kPlatformY, kSoldierStartZ), behind the right half of the platform's front
// face, and carries defeat id kSoldierDefeatId. Its walk carries it kSoldierWalkSpeed a frame;
// its blows last kSoldierBlowFrames frames and strike from frame kSoldierStrikeFirst to
// kSoldierStrikeLast, stepping in kSoldierBlowStep a frame; its falls (the deaths) last
// kSoldierFallFrames. Its bank holds kSoldierMotions motions.
inline constexpr float kSoldierStartX = 6300.0f, kSoldierStartZ = 4950.0f;
inline constexpr uint8_t kSoldierDefeatId = 0;
inline constexpr float kSoldierWalkSpeed = 4.0f, kSoldierBlowStep = 1.5f;
inline constexpr uint32_t kSoldierBlowFrames = 90, kSoldierStrikeFirst = 30,
                          kSoldierStrikeLast = 40;
inline constexpr uint32_t kSoldierFallFrames = 130;
inline constexpr uint32_t kSoldierMotions = 0xe7;
// The armoured giant (enemy kind 0x17) of the area's enemy set starts on the platform in its far
// left corner at (kGiantStartX, kPlatformY, kGiantStartZ): farther from the player's entry than
// the soldier (so a lock taken there takes the soldier), off the soldier's way to the ramp and
// at the top edge of the entry camera's view.
inline constexpr uint8_t kGiantKind = 0x17;
inline constexpr float kGiantStartX = kRoomX0 + 150, kGiantStartZ = kRoomZ0 + 50;
// Its spawn mode: the watching appearance (low nibble 0), woken by a player within 300 (the high
// nibble, in hundreds), facing the ramp (yaw 0, +z).
inline constexpr uint8_t kGiantSpawnMode = 0x30;
inline constexpr float kGiantWakeDistance = 300;
// The navigation zones: 0 the platform, 1 the ramp, 2 the floor.
inline constexpr uint8_t kNavPlatform = 0, kNavRamp = 1, kNavFloor = 2;

// A chunk's id in a data file: class, kind (or type) and sub (or variant), one byte each.
inline constexpr uint32_t chunk_id(uint8_t cls, uint8_t kind, uint8_t sub) {
  return uint32_t(cls) | uint32_t(kind) << 8 | uint32_t(sub) << 16;
}

// The files, with their paths in the folder.
std::vector<demo_image::File> files();

// The area file alone, the hero's file and one weapon file (kind 13, 14 or 15).
fixture::Bytes area_ldt();
fixture::Bytes hero_ldt();
fixture::Bytes weapon_ldt(uint8_t kind);

}  // namespace demo_area
