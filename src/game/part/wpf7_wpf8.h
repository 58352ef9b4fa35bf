#pragma once
// em34's burrowing creature (part kind 0xf7): it digs up through the ground, strikes with its own
// motions and sinks back, or dies of a blow.
// em34's lobbed fireball (part kind 0xf8): it falls on its lob, glows, pitches with its flight
// and bursts into embers and debris on what it strikes or scorches the background.
#include "sdk/vu0_types.h"

#include <cstdint>

struct EffectInstance;
struct GameObject;
struct PartObject;

// The byte of its summoner's extra work the creature sets to 1 while its own motion key 7 is up
// and the summoner stands within 300 of it.
inline constexpr uint32_t kBurrowerSummonerByte = 19;
void wpf7_run(GameObject* part);
// A blow taken this frame: its sounds, the pad's shake, the body switched off, and the dying.
void wpf7_hit_check(PartObject* part);
void wpf7_hit_reaction(GameObject* part);

void wpf8_run(GameObject* part);
// Sends the fireball off with the velocity and the vertical acceleration per frame; it lives
// long enough to finish any lob. Nothing for a part made without its flight work.
void wpf8_launch(GameObject* part, const Vec4& velocity, float vertical_accel);
// Its effect set, by the effect's kind byte: 0 a flash of embers, 1 and 2 embers, 3 a scorch,
// 4 the impact on the background.
void wpf8fx_update(EffectInstance* effect);
