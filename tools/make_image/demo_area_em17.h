#pragma once
// The armoured giant (enemy kind 0x17) of the made area: its file, a figure of its own skeleton
// in armour plates that break away, its motions and the weapon part it carries.
#include "demo_image.h"
#include "demo_sound.h"

namespace demo_area {

// Its sound bank (chunk type 159 of its file), keyed by the low three bytes of its sound ids
// (0xNN001702, NN the entry): the footfalls its motions key (entries 0x27 and 0x28) and the
// third its program knows (0x29), the stomp (0x2a), the swipe (0x35) and the throw (0x1c), the
// rush's crush (0x2e), strike (0x2c) and glowing strike (0x1b) and the glowing rush's two sides
// (0x06 and 0x08). Low tones for the steps; all follow the listener from voice
// kGiantFirstVoice on, on the second core, where an area's reset stops them.
inline constexpr uint32_t kGiantBankId = 0x001702;
inline constexpr uint8_t kGiantStepA = 0x27, kGiantStepB = 0x28, kGiantStepC = 0x29;
inline constexpr demo_image::BankTone kGiantTones[] = {
    {kGiantStepA, 196.0}, {kGiantStepB, 233.0}, {kGiantStepC, 277.0}, {0x2a, 147.0},
    {0x35, 587.0},        {0x1c, 554.0},        {0x2e, 165.0},        {0x2c, 831.0},
    {0x1b, 932.0},        {0x06, 1047.0},       {0x08, 1109.0}};
inline constexpr uint8_t kGiantFirstVoice = 24;

fixture::Bytes em17_ldt();

}  // namespace demo_area
