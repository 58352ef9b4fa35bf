// The area's ambient sounds: one silent-started sound per id of the list, kept at the point of
// its segments nearest to the listener.
#include <cstring>

#include "game/sound/se_voice.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"

namespace {

// Starts an area's ambient sounds and keeps them placed near the listener. se_ambient_install
// stores the list's address and requests its distinct ids silently; se_ambient_update then goes
// through the voices flagged kSeSilent and moves them to the nearest point among the segments with
// their id. The list is read from console memory again on each update, so it must stay in place
// while installed.
constexpr uint32_t kRecordBytes = 48;
constexpr uint32_t kPointA = 16, kPointB = 32;
constexpr uint32_t kAmbientParam = 0x8000000;
constexpr float kNearEnough = 10000.0f;

struct AmbientRecord {
  uint32_t id;
  Vec4 a, b;
};

AmbientRecord record_at(uint32_t list, uint32_t n) {
  const auto* p = emu::to_ptr<const uint8_t>(list + n * kRecordBytes);
  AmbientRecord r;
  std::memcpy(&r.id, p, 4);
  std::memcpy(&r.a, p + kPointA, sizeof r.a);
  std::memcpy(&r.b, p + kPointB, sizeof r.b);
  return r;
}

// Only the low byte counts: an id of 0x01000200 is empty too.
bool empty(const AmbientRecord& r) { return (r.id & 0xff) == 0; }

// The point of segment a-b nearest to p: the projection, or the nearer end outside it.
Vec4 nearest_on(const Vec4& a, const Vec4& b, const Vec4& p) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const float length = dx * dx + dy * dy + dz * dz;
  // A segment of no length gives t = 0, point a, and avoids dividing by zero. From x = 0 to 10, a
  // listener at x = 4 gives 40 / 100 = 0.4, and one at x = 15 gives 1.5, clamped to 1.
  float t = length > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return Vec4{a.x + dx * t, a.y + dy * t, a.z + dz * t, 1.0f};
}

}  // namespace

void se_ambient_install(uint32_t list) {
  SoundManager& m = sound_manager();
  m.ambient = list;
  if (list == 0) return;
  uint32_t started = 0;
  for (uint32_t i = 0; i < kSeAmbientRecords; ++i) {
    const AmbientRecord r = record_at(list, i);
    if (empty(r)) continue;
    bool seen = false;
    for (uint32_t j = 0; j < i && !seen; ++j) seen = record_at(list, j).id == r.id;
    if (seen) continue;
    // Counting only the started sounds gives them distinct params, 0x8000000, 0x8000001 and so on,
    // which the update passes back from the voice.
    se_request(r.id, int32_t(kAmbientParam + started++), &r.a, kSeSilent, 0, 0, 0);
  }
}

void se_ambient_update() {
  SoundManager& m = sound_manager();
  if (m.ambient == 0) return;
  const Vec4 listener = m.listener_position ? *m.listener_position : Vec4{0, 0, 0, 1};
  for (const SeVoiceRecord& v : m.voices) {
    if (!(v.flags & kSeSilent)) continue;
    bool found = false;
    float best = kNearEnough;
    Vec4 at{};
    for (uint32_t i = 0; i < kSeAmbientRecords; ++i) {
      const AmbientRecord r = record_at(m.ambient, i);
      if (empty(r) || r.id != v.id) continue;
      const Vec4 p = nearest_on(r.a, r.b, listener);
      const float d = se_listener_distance(p);
      // With no segment nearer than kNearEnough, found stays false and the voice gets no update.
      if (d < best) {
        best = d;
        at = p;
        found = true;
      }
    }
    if (found) se_request(v.id, int32_t(v.param), &at, kSeUpdate | kSeSilent, 0, 0, 0);
  }
}
