#include "game/menu/text_system.h"

TextSystem g_TextSystem;

void moji_set_language(const SysLanguageSet& set) { g_TextSystem.language = set; }
