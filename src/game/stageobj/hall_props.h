#pragma once
// The hall's carried props (class 6, kinds 0x2e and 0x3f): each hangs on a joint of the hall's
// guardian, or of the room character standing in for it, and follows it until it goes.
struct GameObject;

// First call: hangs the prop (kind 0x2e at the parent's joint 12, kind 0x3f at joint 10).
void sobj6_hall_prop_setup(GameObject* object);
// Every frame: ends with its parent and shows its model while the parent's shows.
void sobj6_hall_prop_follow(GameObject* object);
