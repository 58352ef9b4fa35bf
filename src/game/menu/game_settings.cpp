#include "game/menu/game_settings.h"

GameSettings g_Settings;
StageBVisitedBits g_StageBVisited;
ReturnPosition g_ReturnPosition;
LoadedGameLocation g_LoadedGameLocation;
