#include "game/menu/save_load.h"

SaveLoadRecord g_SaveLoad;
