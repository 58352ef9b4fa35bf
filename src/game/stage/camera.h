#pragma once
// The current camera: the fields that the drawing of the trails reads.
struct Camera {
  float focal_length = 0.0f;  // screen distance; 224 / tan(half the vertical view angle)
};
extern Camera g_Camera;
