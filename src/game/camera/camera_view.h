#pragma once
// The view matrices cam_build_view writes, in the order the view object keeps them: the camera
// rewrites seven of them; the two spares and the last stay the identity.
#include "sdk/vu0_types.h"

struct ViewMatrices {
  Mat4 clip;  // world to clip space (a guard band around the screen)
  Mat4 clip_to_screen;
  Mat4 world_to_screen;
  Mat4 world_to_pixel;  // world to pixels of the 512 x 224 screen
  Mat4 world_to_view;
  Mat4 spare[2];
  Mat4 view_to_screen;
  Mat4 frustum;  // a world point's values against the four side planes (< 0 inside)
  Mat4 identity;
};

// The matrices of the game's view (identity rows until the first build).
ViewMatrices& cam_view_matrices();
