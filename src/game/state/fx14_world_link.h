#pragma once
// Installs what effect family 14 reads of the characters, their weapon parts and the floor.
void fx14_world_link_install();
