#pragma once
// The chain weapons' reach at the end of an action (weapon parts 16 and 27, 17, 18 and 21): the
// chain is sent reaching unless it is slack. With pull (the character is in its chain hold) the
// chains of 16, 27 and 17 are instead blended in towards the hand; kind 21 reaches in half the
// frames with short_reach. Nothing for a part without a chain.
struct GameObject;

void wp10_trail_on(GameObject* part, bool pull);
void wp11_trail_on(GameObject* part, bool pull);
void wp12_trail_on(GameObject* part);
void wp15_trail_on(GameObject* part, bool short_reach);
