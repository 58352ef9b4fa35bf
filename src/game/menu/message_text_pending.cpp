#include "game/menu/menu_services.h"

// No bank is installed yet: every message reads empty.
const char* moji_message_text(int32_t, int32_t) { return ""; }
