#pragma once
// The villager of stage 9 (room character 0x17). Its record is an enemy's (the actor model's
// think mode and busy byte); its work is the talkers' (TalkerWork, body at kTalkerBodyOffset).
struct GameObject;

void npc17_init(GameObject* object);
void npc17_main(GameObject* object);
// The frame callback: its volume is off while the hit guard runs.
void npc17_frame(GameObject* object);
