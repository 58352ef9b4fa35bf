#pragma once
// The spirit figure (room character 0x1a). Its work is Npc1aTalk (stageobj_services.h): the
// voiced conversation's talk fields first, its own appear, service and leave state after them.
struct GameObject;

void npc1a_init(GameObject* object);
void npc1a_main(GameObject* object);
// The event step while an event holds it: area 0x10f's scene view.
void npc1a_post(GameObject* object);
