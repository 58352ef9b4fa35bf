#pragma once
// Services of the stage layer that the game flow calls at an area load and in the in-area
// frame: lights, scene, stage slots, texture animation, water and background.
#include <cstdint>

void light_manager_clear();
void light_frame();
void scrfx_reset();
void scrfx_draw();
// Draws stage slot i (its draw chain made one chain beforehand).
void scr_slot_draw(int32_t slot);
void texanim_clear_all();
void texanim_flipbooks_step();
void texanim_uv_scrolls_step();
void shadow_texture_setup();
void bg_reset();
void bg_off();
void bg_flag_clear(uint32_t bits);
