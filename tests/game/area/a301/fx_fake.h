#pragma once
// What a test of area 0x301's own effects reads: an instance stepped as the effect manager
// steps it, the particles of its pool, the records of a bucket of the main primitive list, and
// an owner object carrying a body-point list.
#include <cstdint>
#include <vector>

#include "game/area/ascr_301_fx_parts.h"

struct GameObject;

namespace a301test {

// Runs the instance's update n times, stopping once it has ended; false when it ended.
bool step(EffectInstance* e, uint32_t n = 1);
// The live particles of the instance's pool in list order (copies).
std::vector<ascr301::Particle> particles(EffectInstance* e);
// Clears the primitive lists; then the number of records bucket `bucket` of the main list holds.
void prims_clear();
uint32_t bucket_records(uint32_t bucket);

// A class-6 object at `at` whose body points are numbers[i] of `entries` joint-point entries;
// entry k names no joint of the (absent) model, so it stands at the object's position, and
// carries the height `height`.
GameObject* body_owner(const std::vector<uint8_t>& numbers, uint32_t entries, const Vec4& at,
                       int16_t height = 0);
void owners_free();

}  // namespace a301test
