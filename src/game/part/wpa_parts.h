#pragma once
// The part kinds of the ordinary enemies' weapons: 0xa0 the held blade of the foot soldier, 0xa1
// a strike on the owner's joint 19, 0xa4 the arm volumes of the clawed kinds, 0xa5 the object
// they throw (wpa5.h makes it), 0xa8 a held weapon with a trail. Each is a routine set of the
// kind table.
struct GameObject;

void wpa0_run(GameObject* part);
void wpa1_run(GameObject* part);
void wpa4_run(GameObject* part);
void wpa5_run(GameObject* part);
void wpa8_run(GameObject* part);
// The break-away piece (0xa9), the archer's bow and pieces (0xaa) and its arrow (0xab, wpab.h
// makes it).
void wpa9_run(GameObject* part);
void wpaa_run(GameObject* part);
void wpab_run(GameObject* part);
