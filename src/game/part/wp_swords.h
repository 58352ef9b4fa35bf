#pragma once
// The blade weapons of the hero (character type 0) and of its computer-driven twin: part kinds
// 0x00-0x04 and 0x0d-0x0f, each the weapon of the same number, with the twin kinds 0x81 (as
// 0x00), 0x30 and 0x33 (as 0x0d), 0x31 and 0x34 (as 0x0e), 0x32 and 0x35 (as 0x0f). They hang on
// the owner's hand, open their trail and attack windows from the owner's motion keys and strike
// with the attack row of the owner's action code.
#include <cstdint>

struct GameObject;

// The routine set of every blade kind and its twins (the kind table names it for each).
void wp_sword_step(GameObject* part);
