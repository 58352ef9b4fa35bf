#pragma once
// Installs what effect families 16-31 ask of the parts and of the player's character code.
void effect2_world_link_install();
