#pragma once
// Installs what the joint effects, the object trails and family 8's owner-bound effects read and
// write of the objects they follow.
void fx09_world_link_install();
