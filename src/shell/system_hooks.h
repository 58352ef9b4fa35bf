#pragma once
// Ties the system object to the game layer: installs the game services that the start-up and
// the frame call (class/c_system_hooks.h) and the resident-top listener of the loader's sector
// cache. Called once by the application main before sys_init.
void AppInstallSystemHooks();
