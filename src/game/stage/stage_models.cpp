/*
 * Gives the global g_StageModels its one definition and storage.
 */
#include "game/stage/stage_services.h"

StageModelList g_StageModels;
