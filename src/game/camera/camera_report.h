#pragma once
// The camera module's report sites ("Error c_camera:<line>").
#include <cstdint>

inline constexpr const char* kCamModule = "c_camera";
inline constexpr int kCamLineBadData = 1;       // a camera data chunk that does not fit its size
inline constexpr int kCamLineBadSet = 2;        // a data set number at or above the set count
inline constexpr int kCamLineLongRail = 3;      // a rail of more points than the rail state holds
inline constexpr int kCamLineNoController = 4;  // camera data with no controller bound

// The rail state holds this many points.
inline constexpr uint32_t kCamRailCapacity = 20;
