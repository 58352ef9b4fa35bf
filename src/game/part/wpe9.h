#pragma once
// em0c's slime ball (part kind 0xe9): lobbed along the Y row of the joint it leaves, it falls,
// drips, splats on the ground and splashes on what it strikes, sticking to a live actor.
struct EffectInstance;
struct GameObject;

void wpe9_run(GameObject* part);
// The ball's hit reaction: the first struck object recorded, else the blow it took.
void wpe9_hit_reaction(GameObject* part);
// Its effect set, by the effect's kind byte: 0 the ball's glow, 1 a drop, 2 the ground splat,
// 3 a splash, 4 a droplet's timed fade.
void wpe9fx_update(EffectInstance* effect);
