#pragma once
// Effect family 30: described sprites, sprays and emitters kept on an object's root joint (an
// aura on some enemies, two sets on a stage object, a spray pair on a companion), hidden while an
// event runs and made again after it.
struct EffectInstance;
struct GameObject;

// The aura holder on the enemy (category 0x40000); null when none could be made.
EffectInstance* fx30_spawn_on_enemy(GameObject* enemy);
// A stage object's set A or set B holder (category 0x100000); null when none could be made.
EffectInstance* fx30_spawn_object_a(GameObject* object);
EffectInstance* fx30_spawn_object_b(GameObject* object);
// The companion's spray holder, which stays only while the player waits in its state 0 with a
// companion at work (category 0x100000); null when none could be made.
EffectInstance* fx30_spawn_char(GameObject* character);
