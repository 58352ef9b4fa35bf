#pragma once
// What the camera controller's files share: the follow rail, the follow state and the steps of
// cam_update.
#include <cstdint>

#include "game/camera/camera_controller.h"
#include "game/camera/camera_data.h"
#include "game/camera/camera_report.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The area's follow rail: a closed polygon of vertical walls the free follow keeps the eye in,
// with the follow distances and view. Loaded by cam_setup_area.
struct CamRail {
  uint16_t distance;
  uint8_t lockon_framing;
  float focal;
  uint16_t eye_height;
  uint16_t target_height;
  int32_t point_count;  // 0: no rail
  Vec4 points[kCamRailCapacity];
  Mat4 frames[kCamRailCapacity];   // segment i: rows along, across, up, centre
  Mat4 inverse[kCamRailCapacity];  // world to segment coordinates
};

// State of the follow that outlives areas.
struct CamFollow {
  float radius = 500.0f;  // never reset
  int32_t too_close = 0;  // frames until the next too-close jump may happen; never reset
  float nudge_radius = 0.0f;
  uint8_t framing = 0;  // lock-on framing of this frame's view
  uint8_t walls = 0;    // the rail walls apply this frame (free follow)
};

CamRail& cam_rail();
CamFollow& cam_follow();

inline constexpr uint32_t kCamStatePauseB = 0x1000000;  // state word B: the camera's pause bit
inline constexpr uint32_t kCamStateCutA = 0x10000000;   // state word A: the camera cut this frame
inline constexpr uint32_t kCamStateNoFramingZero = 0x200;  // state word 0: lock-on framing held
inline constexpr int32_t kCamFocalTimerFrames = 120;
inline constexpr int32_t kCamLockonHoldFrames = 60;
inline constexpr int32_t kCamTooCloseFrames = 60;

// The camera hook of the current area, for areas whose camera needs more than their data; true
// when the hook ran the frame.
bool cam_area_hook(CameraController* ctrl);
// Loads the rail from the current set (or the built-in rail) and builds its segment frames.
void cam_rail_setup(CameraController* ctrl);
// Entry selection and the desired view. False when no entry holds the player (the free follow
// runs); *snap becomes true on a cut or a first update.
bool cam_select(CameraController* ctrl, const GameObject* player, bool* snap);
// Makes entry changes inactive and releases; shared by the selection and the area scripts.
void cam_zones_release(CameraController* ctrl);
void cam_free_follow(CameraController* ctrl, const GameObject* player);
void cam_snap(CameraController* ctrl);
void cam_step(CameraController* ctrl, const GameObject* player);
// The rail walls, the too-close jump and the side nudge; true when the frame must be redone
// from the snap.
bool cam_rail_constrain(CameraController* ctrl, const GameObject* player);
// +1 when the rail has more room forward of the player along the direction v, -1 backward.
int32_t cam_rail_side(const Vec4& player, const Vec4& v);
float cam_horizontal_distance(const Vec4& a, const Vec4& b);

// The first segment of the n sections whose zone holds p, -1 for none.
int32_t cam_zone_test(const Vec4& p, int32_t n, const CameraSection* s, float margin);
// Where p lies between the two sections: 0 on the first's line, 1 on the second's.
float cam_section_param(const Vec4& p, const CameraSection& s0, const CameraSection& s1);
// The eye on the spline through the sections' eye points, at segment i and fraction t.
Vec4 cam_eye_spline(const CameraSection* s, int32_t n, int32_t i, float t);
