#pragma once
// The scripts, trigger set-ups, area callbacks, acceptance functions, stage filters and
// controllers of stage 1's rooms 0x100-0x103, 0x108, 0x109, 0x10F and 0x112.
#include <cstdint>

struct ControllerState;
struct EffectInstance;

void ascr_100_main();
void ascr_100_prefetch_0();

void ascr_101_main();
void ascr_101_triggers();
void ascr_101_prefetch_0();
void ascr_101_prefetch_1();
void ascr_101_prefetch_2();
int32_t ascr_101_accept_e101a();
int32_t ascr_101_accept_e101c();
int32_t ascr_101_accept_prefetch0();
int32_t ascr_101_accept_prefetch1();
int32_t ascr_101_accept_flag343();
int32_t ascr_101_accept_exit_b70();
int32_t ascr_101_accept_exit_b90();
void E101C_EFFECT_CONTROL(ControllerState* state);
void E101A_BREN_CONTROL(ControllerState* state);
// The refill at the event's end (the same body serves every area's PL_LIFE_FULL slot).
void ascr_pl_life_full(ControllerState* state);

// The window-light emitters of rooms 0x100 and 0x101: one own-update effect per enabled row.
// `area_100` disables row 1 and shifts the points into room 0x100.
void ascr_window_lights_spawn(bool area_100);
// Their update (emitter: kind byte 0; mote: kind byte 1).
void ascr_window_light_update(EffectInstance* effect);

void ascr_102_main();
void ascr_102_triggers();
void ascr_102_zone_groups();
int32_t ascr_102_stage_filter(uint32_t pass, uint32_t model, uint32_t part);
int32_t ascr_102_accept_e102a();
int32_t ascr_102_accept_e102b();
int32_t ascr_102_accept_e102c();
int32_t ascr_102_accept_e102d();
int32_t ascr_102_accept_e102e();
int32_t ascr_102_accept_e102f();
int32_t ascr_102_accept_e102g();
int32_t ascr_102_accept_e102h();
int32_t ascr_102_accept_flag3073();
int32_t ascr_102_accept_flag3075();
int32_t ascr_102_accept_flag3078();
int32_t ascr_102_accept_flag3076();
// The closing message's three sprite switches, cleared by the set-up.
void ascr_102_end_sprites_clear();
// The closing message's sprite n (1-3) at its alpha this frame.
uint8_t ascr_102_end_sprite_alpha(uint32_t n);
void E102A_EFFECT_CONTROL(ControllerState* state);
void E102A_OSKELDA_KATANA_NUKI(ControllerState* state);
void E102A_TORV_NML_SWORD_CHG(ControllerState* state);
void E102B_EFFECT_LIGHT_CONTROL(ControllerState* state);
void E102B_NEXT_AREA_READ(ControllerState* state);
void E102D_EFFECT_CONTROL_2(ControllerState* state);
void E102F_GAUNTLET_CONTROL(ControllerState* state);
void E102H_END_MESSAGE(ControllerState* state);
void E102D_NEXT_AREA_READ(ControllerState* state);
void E102G_NEXT_AREA_READ(ControllerState* state);
// Area 0x102's event-effect controllers, filled by the event effects of that area.
void E102B_EFFECT_CONTROL(ControllerState* state);
void E102B_HALVERIK_VORNADAN(ControllerState* state);
void E102C_HALVERIK_VORNADAN(ControllerState* state);
void E102F_HALVERIK_SOUL(ControllerState* state);
void E102D_EFFECT_CTRL(ControllerState* state);
void E102D_EFFECT_CONTROL_1(ControllerState* state);
void E102E_EFFECT_CONTROL(ControllerState* state);

void ascr_103_main();
void ascr_103_triggers();
int32_t ascr_103_accept_e103a();
int32_t ascr_103_accept_e103b();
int32_t ascr_103_accept_flag3072();
int32_t ascr_103_accept_flag3073();
void E103A_EFFECT_CONTROL(ControllerState* state);
void E103A_WEAPON_CONTROL(ControllerState* state);
void E103A_NEXT_AREA_READ(ControllerState* state);
void E103A_BATTLE_CONTROL(ControllerState* state);
void E103B_BATTLE_CONTROL(ControllerState* state);
void E103B_SHADOW_CONTROL(ControllerState* state);

void ascr_108_main();
int32_t ascr_108_accept_movie1();
int32_t ascr_108_accept_movie2();
int32_t ascr_108_accept_movie3();
int32_t ascr_108_accept_movie4();
int32_t ascr_108_accept_movie5();
int32_t ascr_108_accept_movie6();
// Door 6's movie: 7 + the variant index of the three characters' costumes, 7 past the movies.
int32_t ascr_108_variant_movie();
// What plays the junction's movies (the game's movie player unless replaced).
using AscrMoviePlay = int32_t (*)(int32_t n);
void ascr_108_set_movie_player(AscrMoviePlay play);

void ascr_109_main();
void ascr_10f_main();
void ascr_10f_triggers();
void ascr_112_main();
int32_t ascr_112_stage_filter(uint32_t pass, uint32_t model, uint32_t part);
