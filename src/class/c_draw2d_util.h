#pragma once
// Small numeric, bit-array and copy helpers of the 2D module, and the preset light flashes.
#include <cstdint>

#include "sdk/vu0_types.h"

// Adds the preset point light of `type` (0-7) at the position; 0 for another type.
int32_t light_flash_preset(uint32_t type, const Vec4* position);

// Bit n of an array of 32-bit words, bit 0 being 0x80000000 of word 0.
void bits_set(uint32_t* array, uint32_t n);
void bits_clear(uint32_t* array, uint32_t n);
void bits_toggle(uint32_t* array, uint32_t n);
uint32_t bits_test(const uint32_t* array, uint32_t n);  // the masked word

void mem_copy_words(void* destination, const void* source, uint32_t n);
void mem_copy_qwords(void* destination, const void* source, uint32_t n);

// out = v times the Y rotation of the 12-bit angle.
void calc_rotate_vec_y(Vec4& out, const Vec4& v, int32_t angle);

// Integer cubic spline through keys k[0..n+1]; slopes s[0..n+1].
void calc_spline_slopes(int32_t* slopes, const int16_t* keys, int32_t n);
// The value between keys i and i+1 at the fraction t (0-4096).
int32_t calc_spline_eval(const int32_t* slopes, const int16_t* keys, int32_t i, int32_t t);
