#pragma once
// Services of the effect system: loaded chunks (console addresses), effect creation, the manager's
// shared fields, the per-frame calls and the family spawners.
#include <cstdint>

#include "game/effect/effect_core.h"

// An animated-texture chunk (type 193) of size bytes; 1 when loaded.
int32_t anim_texture_load(uint32_t data, uint32_t size, uint32_t id, uint8_t area,
                          uint8_t texture_number);
// Keeps the area's effect-description block (a type-34 chunk of size bytes); a block whose
// records or colour-animation offset lie outside the chunk is refused.
void effect_register_descriptions(uint32_t data, uint32_t size);
// Copies one effect-data blob into the effect system's store.
void effect_register_data(uint32_t data, uint8_t bank, uint8_t entry, uint32_t size);

// The three animated-texture slots: marked free at the start, uploaded and advanced per frame.
void anim_texture_init();
void anim_texture_step();

struct GameObject;

using EffectId = uint32_t;

// Null when none can be made; the caller then skips its settings.
EffectInstance* effect_create(EffectId id, uint32_t category);
// Ends the attached parts whose attribute flags meet the mask and kills that category's instances.
void effect_end_category(uint32_t category);

void effect_set_layer_switch(uint8_t value);
void effect_set_area_colors(const uint32_t colours[kEffectAreaColours]);

// Per-area and per-frame calls of the game flow.
// Families 0-15 into their slots of the family table, every other slot the empty update.
void effect_register_families();
// One family's main into its slot (families above 15 register themselves after the core's).
void effect_register_family(uint32_t family, EffectRoutine main);
void effect_pool_count_clear();
void effect_area_start();
void effect_preroll();
void effect_frame_setup();
void effect_frame_swap();
void effect_update_all(int32_t mode);
void effect_draw_all();
void effect_overlay_draw();
void anim_texture_reset();

// Sets up a character's screen-overlay presets by its class, kind and variant bytes.
void effect_overlay_for_character(int32_t object_class, int32_t kind, int32_t variant);

// A family-0 particle burst. counts: byte 0 particles a frame, 1 the pool type (above 2 is 2),
// 2 the emission frames, 3 the fade base (0 is 1 for both); spreads: the random masks about X
// (low half) and Y; angles: the centre's x (low half) and y; draw word: bits 0-11 angle z, byte 2
// the blend, byte 3 non-zero adds the manager's wind. A count of 0 makes nothing.
void fx00_spawn_burst(const Vec4& position, const Vec4& force, uint32_t category, uint32_t colour,
                      uint32_t counts, uint32_t spreads, uint32_t angles, uint32_t draw_word,
                      float speed, float offset);
// Orange sparks in every direction, or around a direction.
void fx00_spawn_sparks(const Vec4& position);
void fx00_spawn_sparks_dir(const Vec4& position, const Vec4& direction);

// Family-5 hit effects. The counts they return are the instances planned, not those made: no
// caller may read them as made (a full pool shows fewer).
// 0x2000 with the object's class bit (0x10000 << class for classes 0-3, 0x100000 for class 5),
// 2 in event mode.
uint32_t fx05_object_category(const GameObject* object);
// The hit effect of an attack word: bits 0-5 the joint (with bit 7), 8-11 the roll (with bit 15),
// 16-18 the direction (with bit 19). 0 when nothing may be made.
int32_t fx05_spawn_on_hit(GameObject* struck, GameObject* attacker, uint32_t word);
// The same with the hit angle given and no exceptions by kind or area.
int32_t fx05_spawn_on_hit_script(GameObject* struck, GameObject* attacker, uint32_t word,
                                 int16_t angle);
// value: roll x 256 + joint.
int32_t fx05_spawn_on_object(GameObject* object, uint32_t value, int16_t angle);
int32_t fx05_spawn_on_enemy(GameObject* object, int16_t delay, uint8_t count, float speed);
int32_t fx05_spawn_pair(const Vec4& position, uint8_t type, int16_t angle, uint32_t category);
// 1 when the object is null or an instance could not be made.
int32_t fx05_spawn_on_object_three(GameObject* object, const Vec4& position);
void fx05_spawn_root_small(GameObject* object);
void fx05_spawn_root_large(GameObject* object);
int32_t fx05_spawn_em34(GameObject* object, uint8_t roll, int16_t angle, uint8_t joint);

// The weapon part's trails of a row of the first row table: count members on the joint of
// joint_mode's bits 0-6 (bit 7: on the carrier's model). The number made; 0 for a row past the
// table or one whose kind is neither 0 nor 1, and for a part without owner or trail points.
int32_t fx07_spawn_part_trails(GameObject* part, uint8_t row, uint8_t count, uint8_t joint_mode);
// The glows along the part's joint chain of a row of the second row table; the number made.
int32_t fx07_spawn_part_glow(GameObject* part, uint8_t row, uint8_t member);
// The glow on the weapon hand of a hero (class 0 or 1, kinds 0, 1 and 4); 1 or 0.
int32_t fx07_spawn_glow(GameObject* object, uint32_t category);
// A script's timed trail (hold frames) of a row of the first table on the part's joint; 1 or 0.
int32_t fx07_spawn_row_script(GameObject* part, uint8_t row, uint8_t member, uint8_t joint_mode,
                              int16_t hold);
// A script's timed glows of a row of the second table along the part's joints; the number made.
int32_t fx07_spawn_glow_script(GameObject* part, uint8_t row, uint8_t member, int16_t hold);
// A timed trail between the images of a and b by the object's joint; null when none was made.
EffectInstance* fx07_spawn_row(GameObject* object, uint8_t row, uint8_t joint, int16_t hold,
                               const Vec4& a, const Vec4& b);
// Runs part routine `index` (0-6: flashes, cases, flash lines, muzzle burst, laser sight) for the
// part and its carrier; the number made, 0 for an index past the table.
int32_t fx07_dispatch_part(GameObject* part, uint8_t index);
// A sprite-particle emitter (types 0-6) bound to the part; the last instance made, or null.
EffectInstance* fx07_spawn_part_effect(GameObject* part, uint8_t type);
// A trail that follows the object or its joint (bit 7 of the joint byte: the object's position
// plus the point); flags bits 0-1 the look, 2-3 the length, 4-7 the blend. 1 or 0.
int32_t fx07_spawn_by_flags(GameObject* object, uint8_t flags, uint8_t joint, uint16_t scale,
                            uint32_t colour, const Vec4* point);
// Expanding rings at the object: types 0-3 two 140 below it, type 4 three at it; the number made.
int32_t fx07_spawn_k21(GameObject* object, uint8_t type);
// Family 6, the orbs. An orb code holds the pick-up type in bits 0-2 and large in bit 7 (0x83 is
// the largest). The spawners answer 1 when an orb was made, -1 when no instance was free and 0
// when the game state blocks them: orbs off or the challenge mode, and 0x83 for player
// characters that take no stock; the hit form is not blocked by the challenge mode.
int32_t fx06_spawn(const Vec4& point, uint8_t code, uint16_t life);
int32_t fx06_spawn_hit(const Vec4& point, uint8_t code, uint16_t life);
// Variant 1 the transformation orb of bank 26, any other the boost orb.
int32_t fx06_spawn_variant(const Vec4& point, uint8_t variant, uint16_t life);
// The swirl and the glow on the player at the start of the power state.
void fx06_spawn_player_pair(GameObject* player);
// The enemy's drop counts, shedding timer and absorb point from its kind's row; nothing for a
// kind past the table.
void fx06_feet_setup(GameObject* enemy);
// The death drop: the enemy's counts, one extra life or magic orb, the bonus of a bonus hit and
// the stock bonus. The number made, -1 for none, 0 when blocked.
int32_t fx06_spawn_feet(GameObject* enemy);
// A hit's orbs: a points orb, the chance of a largest stock orb, companion mode 6's orb; the
// number made.
int32_t fx06_spawn_three(GameObject* enemy);
// One orb of a type and size by the player's health; 1 when made.
int32_t fx06_spawn_random(GameObject* enemy);
// The orbs of entry `entry` of the kind's list at the entry's joint; the number made, -1 for
// none, 0 when blocked or for a kind without that entry.
int32_t fx06_spawn_kind_joint(GameObject* enemy, uint8_t entry);
// A stage object's stored orbs (left stored) at the point.
int32_t fx06_spawn_object(GameObject* object, const Vec4& point, uint16_t life);
// Companion mode 5: near a drawing player an enemy sheds one orb per interval; 80 when it did.
int32_t fx06_spawn_enemy_step(GameObject* enemy);
// The challenge marks: a points orb when the current challenge matches. Mark 0 (the struck
// enemy locked on and hit from behind) answers 1 when it released one.
int32_t fx06_challenge_mark_00(GameObject* struck);
void fx06_challenge_mark_01(GameObject* object);
void fx06_challenge_mark_04(GameObject* object);
void fx06_challenge_mark_05(GameObject* object);
void fx06_challenge_mark_05_0a(GameObject* object);
void fx06_challenge_mark_06(GameObject* object);
void fx06_challenge_mark_07(GameObject* object);
void fx06_challenge_mark_08(GameObject* object);
void fx06_challenge_mark_09(GameObject* object);
void fx06_challenge_mark_0b(GameObject* object);
void fx06_challenge_mark_0c(GameObject* object);
void fx06_challenge_mark_0d(GameObject* object);
void fx06_challenge_mark_0e(GameObject* object);
void fx06_challenge_mark_0f(GameObject* object);
void fx06_challenge_mark_11(GameObject* object);
void fx06_challenge_mark_11b(GameObject* object);
void fx06_challenge_none(GameObject* object);
// Family 11 beacons: one per non-zero colour byte at the four beacon points, then the tall one;
// the number made.
int32_t fx11_spawn_glints(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3);
// One beacon at the position by its style byte (bits 7 and 6 the mode, 5 the sounds, 0-1 the
// colour).
void fx11_spawn_glint(const Vec4* position, uint8_t style);
// Family 11's described kinds: a flash emitter from a kind-1 description (null for another
// kind); a sprite of a kind-0 description riding element `element` of stage-model slot `group`
// at `offset` from it (null for another kind or a part the stage lacks).
EffectInstance* fx11_spawn_desc_one(const EffectDescription* description, uint8_t variant,
                                    uint32_t category);
EffectInstance* fx11_spawn_desc_sprite(const EffectDescription* description, uint8_t group,
                                       uint8_t element, const Vec4* offset);
// The area's refill point on the object (the point its offset) or, without one, at the point:
// the row's game flag, or 0 for an area without a row and for a used one (which sets flag 3167).
int32_t fx11_spawn_object_flag(GameObject* object, const Vec4* point);
// fx03_spawn_from_desc with the sprite drawn wobbling about its place, or with every record of
// its draw in bucket 0 of the main list (draw kinds 0, 1, 2 and 6; others draw nothing).
EffectInstance* fx03_spawn_from_desc_cb(const EffectDescription* description, uint32_t flags);
EffectInstance* fx03_spawn_from_desc_drawn(const EffectDescription* description, uint32_t flags);
// The warp's light at the warp object (class 5, kind 40, number 0), raised by 157: its described
// effects of the event variant; the last one made, or null without the object or when none is.
EffectInstance* fx03_spawn_descs_at_object();
void fx11_wobble_draw(EffectInstance* effect);
void fx11_bucket0_draw(EffectInstance* effect);
// Family-12 sparks of the object's spark-point table (console addresses of SparkPointSets);
// packed: byte 0 the set and style, byte 1 the tracker flags, byte 2 the strength (0 means 1),
// byte 3 the multiplier. 1 when nothing was attempted.
int32_t fx12_spawn_hit_sparks(GameObject* object, const uint8_t* table, uint32_t packed);
// A point burst there (packed as above) after `delay` updates; the surface material at the point,
// 0xFF for no point or style 0, 1 in area 0x70C, where nothing is made.
uint8_t fx12_spawn_spark(const Vec4* position, uint32_t packed, uint8_t delay);
// One impact at the point, oriented by the normal; packed: low byte the style, high byte the
// material row (2: row 7, 3: row 25, else 0).
int32_t fx12_spawn_spark_pair(const Vec4* position, const Vec4* normal, uint16_t packed);
// Joint smoke: packed byte 0 the joint, 1 the puff size, 2 the wait, 3 the puffs a phase; the
// offset lies in the joint's frame.
void fx12_spawn_spark_dir(GameObject* object, int32_t packed, float speed, const Vec4* offset);
// Joint spray on surfaces that throw it: packed byte 0 the joint, byte 1 the sprite size.
int32_t fx12_spawn_spark_player(GameObject* object, uint32_t packed, const Vec4* offset,
                                float radius);
// A water splash of size class 0 or 1 at the point; null when none could be made.
EffectInstance* fx12_spawn_k86(const Vec4* position, uint8_t size_class);
// The ground mark at the point, `up` its up vector.
int32_t fx12_spawn_custom_enemy(const Vec4* position, const Vec4* up);
// The ground mark's update routine.
void fx12_ground_mark_main(EffectInstance* effect);
// A family-10 trail on joint `anchor` of the object's model, `offset` (or none) in the joint's
// frame, a direction when anchor bit 0x80 is set. A style whose low nibble is 0 makes a trail of
// the first kind, any other one of the second. 1 when created.
int32_t fx10_spawn_trail(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                         uint32_t colour, const Vec4* offset);
// The same stepping through `count` colour words at console address `colours` from a random one.
int32_t fx10_spawn_trail_npc(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                             const Vec4* offset, uint32_t colours, uint16_t count);
// A trail's category by the object's class (a part's by its parent's, 0 without parent; 0 for
// classes 6 and 7), with 2 in event mode. 0: no trail.
uint32_t fx10_category(const GameObject* object);

// Family-9 joint effects of a row (0-15) of the first or the second row table on an object of
// class 0-3 with joint points and lists; life 0 takes the row's. 1 when created.
int32_t fx09_spawn_joint_a(GameObject* object, uint8_t row, uint16_t life);
int32_t fx09_spawn_joint_b(GameObject* object, uint8_t row, uint16_t life);
// The dissolve of a dying enemy: marks the enemy's flag word (0x800) while it runs; when it
// cannot be made the enemy's models take texture bank 1 at once. 1 when created.
int32_t fx09_spawn_enemy_joint(GameObject* object);
// A one-shot particle burst at the position toward the direction (up when null); 1 when created.
int32_t fx09_spawn_at(uint32_t category, uint32_t value, const Vec4* position,
                      const Vec4* direction);
// An enemy's appearance effect: the em28 motes for kinds 0x28 and 0x33, the gate for any other
// (lying flat or upright, its size and its distance from the enemy). 1 for a null object
// (nothing made), else 0.
int32_t fx13_spawn_on_enemy(GameObject* object, int32_t lying_flat, float height, float width,
                            float depth);
// The light pillar at the position: fades in over `steps` frames; 1 when made.
int32_t fx14_spawn_custom(const Vec4* position, uint8_t steps, float radius);
// A burst of smoke and debris; packed holds the row, colour table, mode and options from the low
// byte up; a direction turns it (mode 2). 1 when made.
int32_t fx15_spawn(uint32_t category, uint32_t packed, const Vec4* position, const Vec4* direction);
// Family-14 body glows of a character by type 0-6 (fx14.h has the form that answers).
void fx14_spawn_on_object(GameObject* object, int32_t type);
// One family-14 scene effect of that number and size around the object.
void fx14_spawn_scene(GameObject* object, int32_t effect, float size);

// Family 4: the dissolve a dying enemy's last hit calls for; 0 when no instance could be made
// (the enemy calls again the next frame), else 1.
int32_t fx04_spawn_enemy_reaction(GameObject* enemy);
// The shell shatter of a class 0-3 object with joint tables; 1 when made, else 0.
int32_t fx04_attach_to_model(GameObject* object, uint8_t mode);
// Family 8's light burst of a heavy hit; flags byte 1 the style (0 adds a streak and two part
// glows; 5 and above make no flare), byte 2 the streak style, byte 3 the flare's half-line flag.
// The object (or none) gives its facing. A flash always ends the group.
void fx08_spawn_impact_group(const Vec4* position, GameObject* object, uint32_t category,
                             uint32_t flags);
// A flare of style flags byte 1 (held for `hold` drawn frames but for style 4; styles 0 and 4
// add a flash). 1 for no position, 0 otherwise (nothing made for a style above 5).
int32_t fx08_spawn_impact(const Vec4* position, uint32_t category, uint32_t flags, uint8_t hold);
// A debris burst thrown from the position (toward the direction when given) in its first update;
// pieces take images from frame list `list` + (random & list_mask) of `bank`. Null when none.
EffectInstance* fx08_spawn_debris(const Vec4* position, const Vec4* direction, uint32_t colour,
                                  float lead, float speed, uint16_t scale, uint32_t category,
                                  uint8_t count, uint8_t list, uint8_t list_mask, uint8_t bank);
// The debris' own update routine (bursts and pieces).
void fx08_debris_update(EffectInstance* effect);

// Family 8's waves at the position (nothing for none): style 0 a disc, a ring and two bands
// (their hold 64 longer), style 1 two spheres, any other style nothing. A hold of 255 keeps the
// full size until the category is killed; longer holds stop at 254.
void fx08_spawn_script_group(const Vec4* position, uint8_t hold, float full, float growth,
                             uint8_t style);
// Two domes, then a disc and a ring whose hold is 63 longer.
void fx08_spawn_object(const Vec4* position, uint8_t hold, float full, float growth);
// Script effects: two drifting emitters; a burst of count sparks (toward the direction when
// given; size style 1 the small ones); two spark lines between joints a and b of the object's
// model for `life` steps (nothing for a joint the model lacks).
void fx08_spawn_script_a(const Vec4* position, const Vec4* velocity, const Vec4* acceleration,
                         uint16_t life);
void fx08_spawn_script_b(const Vec4* position, const Vec4* direction, uint8_t count,
                         uint16_t size_style);
void fx08_spawn_script_c(GameObject* object, uint8_t joint_a, uint8_t joint_b, uint16_t life);
// Six colour-cycling marks on the object.
void fx08_spawn_script_d(GameObject* object, uint32_t value);
// Player effects: the hit sparkles of style 0-3 (with the hit sound but for style 3), the ground
// quad of player type 2, the sparkle cloud of player type 3. Nothing for a null object; the
// sparkles and the cloud not while the player's global gauge is 0 or below.
void fx08_spawn_player_a(GameObject* object, uint8_t style);
void fx08_spawn_type2(GameObject* object);
void fx08_spawn_type3(GameObject* object);

// What the maker of a family-0xff effect installs on it: bits ORed into its flag word, its update
// routine (which installs the draw routine itself), its screen position, its two size words and
// the two fields its draw routine reads.
struct EffectCustomSetup {
  uint32_t flags;
  void (*update)(EffectInstance* effect);
  int32_t x, y;
  uint16_t size[2];
  int32_t draw_a, draw_b;
};
void effect_custom_setup(EffectInstance* effect, const EffectCustomSetup& setup);
