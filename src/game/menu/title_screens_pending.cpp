// Stand-ins for the title's load screen and extras screen until they are built.
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"

// No load screen: backed out at once, so the title menu shows again.
int32_t svld_screen_load() { return -1; }

// No extras screen: it closes at once, keeping the new-game options, and the menu resumes.
void extras_screen(TitleRecord* title) {
  extras_return_to_title(title);
  title->state = kTitleMenu;
  title->step = 4;
}
