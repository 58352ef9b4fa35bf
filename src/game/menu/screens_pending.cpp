/*
 * Holds the message screen's object and three routines that do nothing.
 */
#include "game/menu/menu_services.h"

MessageScreen g_MessageScreen;

void upgrade_screen_init() {}
int32_t upgrade_screen() { return 0; }
int32_t message_screen() { return 0; }
