#pragma once
// The save and load screens' and the results' links to the game layer.
void AppInstallScreenLinks();
