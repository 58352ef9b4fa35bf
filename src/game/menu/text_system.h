#pragma once
// The text system: glyph cells, the print queue and message windows, and the language metrics
// that the language set-up stores into it.
#include "class/c_system.h"

struct TextSystem {
  SysLanguageSet language;  // T1-T8, G1-G3, confirm and cancel, the menus' pairs and margins
};
extern TextSystem g_TextSystem;

void moji_init();
// After the tasks: the typewriter step, the message windows' glyphs, the print queue.
void moji_frame();
// The language set-up's share for the text system and the menus.
void moji_set_language(const SysLanguageSet& set);
