// Which lights reach a model: the ranked point lights and the zone with its ambient colour.
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/light.h"
#include "game/stage/lighting.h"
#include "sdk/vu0_math.h"

namespace {

// Matches the end of the fade in lighting.cpp, 1.05 times the range.
constexpr float kPointReach = 1.05f;
constexpr float kZoneSlack = 25.0f;
constexpr float kZoneBlendWidth = 50.0f;
constexpr float kNoMargin = 99999.0f;

float distance(const Vec4& p, float x, float y, float z) {
  const float dx = p.x - x, dy = p.y - y, dz = p.z - z;
  return Vu0SqrtAbs(dx * dx + dy * dy + dz * dz);
}

bool event_runs() { return state_word_a() & kLightStateAEvent; }

// The reach test takes the model's radius into account, but the strength uses the distance to its
// centre: intensity 100 and range 200 at distance 50 give 75. For a positive intensity it drops to
// 0 at the range, and such lights are not ranked.
void light_candidate_point(const LightRecord& light, const Vec4& p, float radius) {
  if (light.kind != kLightKindPoint && light.kind != kLightKindDynamic) return;
  if (!(light.range > 0.0f)) return;  // reaches nothing; its strength would divide by 0
  const float d = distance(p, light.x, light.y, light.z);
  const float reach = event_runs() ? light.range : light.range * kPointReach;
  if (!(d <= reach + radius)) return;
  const float strength = light.intensity * (1.0f - d / light.range);
  if (strength > 0.0f) light_rank_insert(&light, d, strength);
}

// A spent light keeps its flags until the next light_point_step clears it, so the frames are
// tested too.
bool dynamic_lit(const DynamicLight& d) {
  return d.light.kind == kLightKindDynamic && d.frames_left != 0 && d.light.flags != 0;
}

// Slot 1 from the second and third lights: the position between them weighted by how far
// each is inside its range.
void blend_second_and_third(LightSlot& out, const Vec4& p, float radius) {
  const LightManager& m = g_LightManager;
  const LightRecord& l2 = *m.ranked[1];
  const LightRecord& l3 = *m.ranked[2];
  // The rank's key is the distance stored by light_candidate_point. With both ranges 100 and
  // distances 20 and 60, f is 0.8, g is 0.4 and t is 2/3, so the position lies two thirds of the
  // way towards the second light.
  const float f = (l2.range - m.rank[1].key) / l2.range;
  const float g = (l3.range - m.rank[2].key) / l3.range;
  const float t = f / (f + g);
  out = LightSlot{};
  out.light.kind = l2.kind;
  out.light.flags = l2.flags;
  out.light.byte2 = l2.byte2;
  out.light.byte3 = l2.byte3;
  out.light.spare = l2.spare;
  out.light.x = (1 - t) * l3.x + t * l2.x;
  out.light.y = (1 - t) * l3.y + t * l2.y;
  out.light.z = (1 - t) * l3.z + t * l2.z;
  // The colours use f and g directly, not t, so the weights need not add up to 1: two reds of 255
  // in that example give 306.
  out.light.r = l3.r * g + l2.r * f;
  out.light.g = l3.g * g + l2.g * f;
  out.light.b = l3.b * g + l2.b * f;
  out.light.intensity = l2.intensity + l3.intensity;
  out.light.range = distance(p, out.light.x, out.light.y, out.light.z) + radius;
}

struct ZoneChoice {
  uint32_t zone = 0;
  float blend = 1.0f;
  bool reached = false;
};

// Zone 0 is the fallback and is not measured. Among active zones in reach the highest intensity
// wins, and the earlier one on a tie.
ZoneChoice choose_zone(const LightZoneRecord* zone, uint32_t count, const Vec4& p, float radius) {
  ZoneChoice c;
  if (count < 2) return c;
  int in_reach = 0;
  float margin = kNoMargin;
  float best = 0.0f;
  for (uint32_t i = 1; i < count; ++i) {
    const LightZoneRecord& z = zone[i];
    const float reach = z.radius + radius + kZoneSlack;
    const float d = distance(p, z.cx, z.cy, z.cz);
    if (!z.active || !(reach >= d)) continue;
    // The in_reach test lets the first zone found win even when its intensity is 0.
    if (in_reach == 0 || z.intensity > best) {
      best = z.intensity;
      c.zone = i;
    }
    ++in_reach;
    if (reach - d < margin) margin = reach - d;
  }
  c.reached = in_reach > 0;
  // Only a lone zone is blended: a margin of 20 inside its widened reach gives 0.4, and 50 gives
  // the full 1.
  if (in_reach == 1 && margin <= kZoneBlendWidth) c.blend = margin * 2 * 0.01f;
  return c;
}

// Both records are reset first, since a slot can still hold fields from an earlier query. The
// kinds are copied from the set, and light_apply_to_object switches on them.
void zone_slots(const LightZoneRecord& z, const LightAmbientRecord& a) {
  LightManager& m = g_LightManager;
  LightRecord& s2 = m.slot[2].light;
  s2 = LightRecord{};
  s2.kind = z.kind;
  s2.flags = 1;
  s2.byte2 = z.byte2;
  s2.byte3 = z.ambient;
  s2.r = z.r;
  s2.g = z.g;
  s2.b = z.b;
  s2.spare = 1.0f;
  s2.x = z.dx;
  s2.y = z.dy;
  s2.z = z.dz;
  s2.intensity = z.intensity;
  LightRecord& s3 = m.slot[3].light;
  s3 = LightRecord{};
  s3.kind = a.kind;
  s3.flags = 1;
  s3.r = a.r;
  s3.g = a.g;
  s3.b = a.b;
  s3.spare = 1.0f;
}

// Near the edge of the one zone in reach the default zone mixes in.
void blend_with_default(const LightZoneRecord& z0, const LightAmbientRecord& a0, float b) {
  LightManager& m = g_LightManager;
  // b is the chosen zone's share: at 0.4 a value of 100 against a default of 50 becomes 70, and at
  // 1 it stays as it is.
  auto mix = [b](float& v, float v0) { v = (1 - b) * v0 + b * v; };
  LightRecord& s2 = m.slot[2].light;
  mix(s2.x, z0.dx);
  mix(s2.y, z0.dy);
  mix(s2.z, z0.dz);
  mix(s2.r, z0.r);
  mix(s2.g, z0.g);
  mix(s2.b, z0.b);
  mix(s2.intensity, z0.intensity);
  LightRecord& s3 = m.slot[3].light;
  mix(s3.r, a0.r);
  mix(s3.g, a0.g);
  mix(s3.b, a0.b);
}

}  // namespace

// Resets the ranking, gathers candidates, then fills the slots. Dynamic lights are offered before
// the set's points, so they stay in front at equal strength.
void light_select_for_point(const Vec4& p, float radius) {
  LightManager& m = g_LightManager;
  light_rank_reset(0.0f);
  for (const DynamicLight& d : m.dynamic)
    if (dynamic_lit(d)) light_candidate_point(d.light, p, radius);
  if (m.points != 0) {
    const auto* point = emu::to_ptr<LightPointRecord>(m.points);
    for (uint32_t i = 0; i < m.point_count; ++i)
      if (point[i].flags != 0) light_candidate_point(point[i], p, radius);
  }

  if (m.ranked[0]) m.slot[0].light = *m.ranked[0];
  // The third light matters only through this blend, and the fourth is not used for objects.
  if (m.ranked[1] && m.ranked[2]) {
    blend_second_and_third(m.slot[1], p, radius);
  } else if (m.ranked[1]) {
    m.slot[1].light = *m.ranked[1];
  }

  // Without zones or ambients, slots 2 and 3 keep kind 0, which gives an object no directional
  // light and a zero ambient.
  if (m.zone_count == 0 || m.zones == 0 || m.ambients == 0) return;
  const auto* zone = emu::to_ptr<LightZoneRecord>(m.zones);
  const auto* ambient = emu::to_ptr<LightAmbientRecord>(m.ambients);
  const ZoneChoice c = choose_zone(zone, m.zone_count, p, radius);
  zone_slots(zone[c.zone], ambient[zone[c.zone].ambient]);
  if (c.reached) blend_with_default(zone[0], ambient[zone[0].ambient], c.blend);
}

// No position is involved: intensity plus range ranks the lights, and the key stays 0. The caller
// clears the slots first, so unfilled ones stay empty.
void light_select_strongest() {
  LightManager& m = g_LightManager;
  light_rank_reset(0.0f);
  for (const DynamicLight& d : m.dynamic) {
    if (d.light.kind != kLightKindDynamic || d.light.flags == 0 || d.frames_left == 0) continue;
    if (d.light.flags & kDynamicLightsStage)
      light_rank_insert(&d.light, 0.0f, d.light.intensity + d.light.range);
  }
  for (int i = 0; i < kLightSlots; ++i)
    if (m.ranked[i]) m.slot[i].light = *m.ranked[i];
}
