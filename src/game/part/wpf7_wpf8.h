#pragma once
// em34's lobbed fireball (part kind 0xf8): it falls on its lob, glows, pitches with its flight
// and bursts into embers and debris on what it strikes or scorches the background.
#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void wpf8_run(GameObject* part);
// Sends the fireball off with the velocity and the vertical acceleration per frame; it lives
// long enough to finish any lob. Nothing for a part made without its flight work.
void wpf8_launch(GameObject* part, const Vec4& velocity, float vertical_accel);
// Its effect set, by the effect's kind byte: 0 a flash of embers, 1 and 2 embers, 3 a scorch,
// 4 the impact on the background.
void wpf8fx_update(EffectInstance* effect);
