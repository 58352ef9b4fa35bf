#pragma once
// How em01's and em32's tables are written: sequence steps with the usual speed and start flags,
// and the 32-entry pick rows made of repeated groups and runs.
#include <array>
#include <cstdint>

#include "game/enemy/kinds/em01.h"

namespace em01_rows {

constexpr uint16_t kFlags = 0x840, kNormal = 0x100;

constexpr SeqStep s(uint16_t motion, uint16_t turn, uint8_t blend, uint8_t type, uint8_t hit,
                    uint8_t busy, uint8_t no_hit = 0, uint16_t speed = kNormal) {
  return SeqStep{motion, turn, speed, kFlags, blend, type, hit, busy, no_hit};
}
constexpr SeqStep kEnd{kSeqEnd, 0, 0, 0, 0, 0, 0, 0, 0};

using Row = std::array<uint8_t, 32>;

constexpr Row all(uint8_t v) {
  Row r{};
  for (auto& b : r) b = v;
  return r;
}
// Eight bytes repeated four times.
constexpr Row rep(std::array<uint8_t, 8> g) {
  Row r{};
  for (uint32_t i = 0; i < 32; ++i) r[i] = g[i % 8];
  return r;
}
constexpr Row groups(std::array<uint8_t, 8> a, std::array<uint8_t, 8> b, std::array<uint8_t, 8> c,
                     std::array<uint8_t, 8> d) {
  Row r{};
  for (uint32_t i = 0; i < 8; ++i) r[i] = a[i], r[8 + i] = b[i], r[16 + i] = c[i], r[24 + i] = d[i];
  return r;
}
// Four runs of eight.
constexpr Row runs(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  Row r{};
  const uint8_t v[4] = {a, b, c, d};
  for (uint32_t i = 0; i < 32; ++i) r[i] = v[i / 8];
  return r;
}

constexpr Em01Band band(Row choice, Row m0, Row m1, Row m2) {
  Em01Band b{};
  for (uint32_t i = 0; i < 32; ++i)
    b.choice[i] = choice[i], b.mode0[i] = m0[i], b.mode1[i] = m1[i], b.mode2[i] = m2[i];
  return b;
}

}  // namespace em01_rows
