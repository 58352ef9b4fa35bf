#pragma once
#include <cstdint>

// Ties the system object to the game layer: installs the game services that the start-up and
// the frame call (class/c_system_hooks.h) and the resident-top listener of the loader's sector
// cache. Called once by the application main before sys_init.
void AppInstallSystemHooks();

// The game's language code for the registry's "Language" value (1 when missing or unknown).
uint8_t AppRegistryLanguageCode();
