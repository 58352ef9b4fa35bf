#pragma once
// The special area's and the upgrade screen's links to the game layer.
void AppInstallSpecialLinks();
