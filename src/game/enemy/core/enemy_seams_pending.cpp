/*
 * Answers the drain effect's single-target query with null, meaning that mode is off.
 */
#include "game/enemy/core/enemy_seams.h"

GameObject* enemy_drain_single_target() { return nullptr; }
