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
// (0x06 and 0x08); the orb (0x16), the charge's release, strike and overload (0x17, 0x18, 0x19),
// the shards' rise, burst and strike (0x1d, 0x1e, 0x1f), a plate struck (0x10, 0x11 or 0x12 by
// the blow: one voice), its body struck (0x0a, or 0x0e for a heavy blow: one voice) and its
// voice (0x3e) from the enemies' hit-sound table, a plate cracking or breaking (0x24), and the
// grab's crush (0x42) and throw (0x4a). Low tones for the steps and the blows it takes, high
// ones for its effects; all follow the listener from voice kGiantFirstVoice on, on the second
// core, where an area's reset stops them; the core's 24 voices hold its 27 sounds.
inline constexpr uint32_t kGiantBankId = 0x001702;
inline constexpr uint8_t kGiantStepA = 0x27, kGiantStepB = 0x28, kGiantStepC = 0x29;
inline constexpr demo_image::BankTone kGiantTones[] = {
    {kGiantStepA, 196.0}, {kGiantStepB, 233.0}, {kGiantStepC, 277.0}, {0x2a, 147.0},
    {0x35, 587.0},        {0x1c, 554.0},        {0x2e, 165.0},        {0x2c, 831.0},
    {0x1b, 932.0},        {0x06, 1047.0},       {0x08, 1109.0},       {0x16, 1480.0},
    {0x17, 1568.0},       {0x18, 1661.0},       {0x19, 1760.0},       {0x1d, 1865.0},
    {0x1e, 1976.0},       {0x1f, 2093.0},       {0x10, 330.0},        {0x11, 349.0, true},
    {0x12, 415.0, true},  {0x0a, 294.0},        {0x0e, 262.0, true},  {0x3e, 220.0},
    {0x24, 494.0},        {0x42, 208.0},        {0x4a, 247.0}};
inline constexpr uint8_t kGiantFirstVoice = 24;
// The sound id of an entry of its bank.
constexpr uint32_t giant_sound(uint8_t entry) { return uint32_t(entry) << 24 | kGiantBankId; }

fixture::Bytes em17_ldt();

}  // namespace demo_area
