#pragma once
// Installs what effect family 7 reads of the weapon parts and their carriers.
void fx07_world_link_install();
