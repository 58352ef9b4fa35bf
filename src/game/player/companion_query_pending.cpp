/*
 * Answers the hold test with false on each call.
 */
#include "game/player/player_services.h"

bool sb02_hold_test() { return false; }
