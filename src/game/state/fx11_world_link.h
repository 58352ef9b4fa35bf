#pragma once
// Installs what effect family 11 reads of the player and the stage objects.
void fx11_world_link_install();
