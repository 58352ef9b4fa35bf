#include "game/part/part_kinds.h"

void wp10_follow(GameObject*) {}
void wp11_follow(GameObject*) {}
void wp12_follow(GameObject*) {}
void wp15_follow(GameObject*) {}
void wp13_sheathe(GameObject*) {}
void wp3c_spawn(GameObject*) {}
void wp10_trail_preset_b(GameObject*) {}
