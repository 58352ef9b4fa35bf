#include "game/part/part_kinds.h"

void wp10_follow(GameObject*) {}
void wp11_follow(GameObject*) {}
void wp12_follow(GameObject*) {}
void wp15_follow(GameObject*) {}
void wp13_sheathe(GameObject*) {}
