#pragma once
// The villager of stage 9 (room character 0x17). Its work is the talkers' (TalkerWork) with its
// think after it; its collision body at kFighterBodyOffset.
struct GameObject;

void npc17_init(GameObject* object);
void npc17_main(GameObject* object);
// The frame callback: its volume is off while the hit guard runs.
void npc17_frame(GameObject* object);
