#pragma once
// A light set chunk built from records and placed in console memory, with the light manager,
// the system object and a model whose two light matrices live in console memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/light.h"
#include "game/stage/stage_frame.h"
#include "game/stage/stage_services.h"

namespace light_test {

inline constexpr uint32_t kChunkAt = 0x00500000;
inline constexpr uint32_t kMatricesAt = 0x00600000;  // colour, direction per buffer
inline constexpr uint32_t kRootAt = 0x00610000;

// The records of a set, written as the chunk lays them out.
struct LightSetSpec {
  std::vector<LightAmbientRecord> ambients;
  std::vector<LightZoneRecord> zones;
  std::vector<LightPointRecord> points;
  std::vector<LightFlickerRecord> flickers;

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out{uint8_t(ambients.size()), uint8_t(zones.size()),
                             uint8_t(points.size()), uint8_t(flickers.size())};
    auto put = [&out](const auto& records) {
      const auto* p = reinterpret_cast<const uint8_t*>(records.data());
      out.insert(out.end(), p, p + records.size() * sizeof(records[0]));
    };
    put(ambients);
    put(zones);
    put(points);
    put(flickers);
    return out;
  }
};

inline LightAmbientRecord ambient(float r, float g, float b) {
  return LightAmbientRecord{kLightKindAmbient, 1, {}, r, g, b, 0};
}
// A zone centred at (cx, 0, cz) lighting along -y.
inline LightZoneRecord zone(float cx, float cz, float radius, float intensity, uint8_t amb,
                            float r = 1, float g = 1, float b = 1) {
  LightZoneRecord z{};
  z.kind = kLightKindZone;
  z.active = 1;
  z.ambient = amb;
  z.r = r, z.g = g, z.b = b;
  z.dx = 0, z.dy = -1, z.dz = 0;
  z.intensity = intensity;
  z.cx = cx, z.cy = 0, z.cz = cz;
  z.radius = radius;
  return z;
}
inline LightPointRecord point(float x, float y, float z, float intensity, float range,
                              float r = 255, float g = 255, float b = 255) {
  LightPointRecord p{};
  p.kind = kLightKindPoint;
  p.flags = 1;
  p.r = r, p.g = g, p.b = b;
  p.x = x, p.y = y, p.z = z;
  p.intensity = intensity;
  p.range = range;
  return p;
}

class LightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    g_LightManager = LightManager{};
    light_manager_clear();
    model = Model{};
    for (uint32_t b = 0; b < 2; ++b) {
      model.buffer[b].light_colour = kMatricesAt + b * 128;
      model.buffer[b].light_direction = kMatricesAt + b * 128 + 64;
    }
    model.bound_centre = kRootAt;
  }
  void TearDown() override {
    g_System = SystemObject{};
    g_LightManager = LightManager{};
  }

  // Writes the chunk and registers it as the area's set; size 0 means the chunk's own.
  void load(const std::vector<uint8_t>& chunk, uint32_t size = 0) {
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
    light_manager_clear();
    light_set_load(kChunkAt, size ? size : uint32_t(chunk.size()));
  }
  void load(const LightSetSpec& spec) { load(spec.bytes()); }

  void place(float x, float y, float z, float radius = 0) {
    *emu::to_ptr<Vec4>(kRootAt) = Vec4{x, y, z, 1};
    model.bound_radius = radius;
  }
  const Mat4& colours() const { return *emu::to_ptr<Mat4>(model.buffer[0].light_colour); }
  const Mat4& directions() const { return *emu::to_ptr<Mat4>(model.buffer[0].light_direction); }
  LightPointRecord& set_point(uint32_t i) {
    return emu::to_ptr<LightPointRecord>(g_LightManager.points)[i];
  }

  Model model{};
};

}  // namespace light_test
