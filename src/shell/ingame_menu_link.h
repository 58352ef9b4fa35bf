#pragma once
// The in-game menu's view of the game above the menu layer (game/menu/ingame_menu.h).
void AppInstallIngameMenuWorld();
