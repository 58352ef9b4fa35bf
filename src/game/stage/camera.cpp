/*
 * Defines the one shared camera record, with focal length initially zero.
 */
#include "game/stage/camera.h"

Camera g_Camera;
