// A stand-in for the title's extras screen until it is built.
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"

// No extras screen: it closes at once, keeping the new-game options, and the menu resumes.
void extras_screen(TitleRecord* title) {
  extras_return_to_title(title);
  title->state = kTitleMenu;
  title->step = 4;
}
