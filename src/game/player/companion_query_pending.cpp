#include "game/player/player_services.h"

bool sb06_trigger_hold() { return false; }
