#pragma once
// Installs what the orbs read and write of the player, the absorbing objects and the modes'
// counters.
void fx06_world_link_install();
