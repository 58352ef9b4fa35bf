/*
 * Holds the menus' shared records; the return position only refers into g_WarpRecord.
 */
#include "game/menu/game_settings.h"

#include "game/menu/warp_record.h"

GameSettings g_Settings;
StageBVisitedBits g_StageBVisited;
ReturnPosition& g_ReturnPosition = g_WarpRecord.position;
LoadedGameLocation g_LoadedGameLocation;
