#pragma once
// Four world points on a character's model that family 14 draws three lines through.
#include "sdk/vu0_types.h"

struct GameObject;

// The first four vertices of model part 23 in the current frame buffer, through the model's root
// matrix; a model without that part or those vertices gives the character's position for each.
void pl_model_line_points(GameObject* character, Vec4* out);
