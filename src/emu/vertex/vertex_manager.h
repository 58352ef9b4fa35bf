#pragma once
// The vertex manager's implementation, made by the application main.
#include <memory>

#include "emu/gs/vertex_manager.h"

// Null when memory runs out.
std::unique_ptr<VertexManager> VtxCreateManager();

// The game's call when it goes back to its title screen.
void VtxResetAll();
