#pragma once
// The held blades and body volumes that the equipment list hangs on em0f, em13, em14, em2e,
// em15, em16 and em1b: the em13 family's blade (0xd0, 0xdd and 0xe0, set up by the owner's
// kind), em15's weapon (0xd4), em16's weapon volume (0xd6), em0f's four body volumes (0xe2) and
// em1b's two arm blades (0xc8).
struct GameObject;

void wpd0_run(GameObject* part);
void wpd4_run(GameObject* part);
void wpd6_run(GameObject* part);
void wpe2_run(GameObject* part);
void wpc8_run(GameObject* part);
