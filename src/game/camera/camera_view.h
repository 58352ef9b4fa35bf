#pragma once
// The view matrices the camera's view build writes: those of the view object.
#include "game/stage/view.h"

// The matrices of the game's view (identity rows until the first build).
ViewMatrices& cam_view_matrices();
