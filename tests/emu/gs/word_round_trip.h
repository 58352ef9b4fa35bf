#pragma once
// Round trips of a hardware word's with_<field>() writers through its readers, shared by the
// GS, DMA and VIF word tests. A view is listed as its fields (disjoint bit ranges); each writer
// must put its value where the reader finds it, masked to the field, touching no other field.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace test {

template <typename V>
struct Field {
  const char* name;
  unsigned width;
  bool takes_too_wide;  // false where the writer's type cannot hold a value past the field
  std::function<V(V, uint64_t)> set;
  std::function<uint64_t(const V&)> get;
};

// Whether a writer taking Arg can be handed a value one bit wider than its field.
template <typename Arg>
constexpr bool takes_too_wide(unsigned width) {
  return !std::is_same_v<Arg, bool> && width < 8 * sizeof(Arg);
}

// A field whose writer takes Arg and whose reader converts to an integer.
// clang-format off
#define WORD_FIELD(V, f, width, Arg)                                               \
  ::test::Field<V>{#f, width, ::test::takes_too_wide<Arg>(width),                  \
                   [](V w, uint64_t v) { return w.with_##f(Arg(v)); },             \
                   [](const V& w) { return uint64_t(w.f()); }}
// clang-format on

inline uint64_t ones(unsigned width) {
  return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
}

template <typename V>
void expect_round_trip(const char* view, const std::vector<Field<V>>& fields) {
  for (const Field<V>& f : fields) {
    const uint64_t full = ones(f.width);
    std::vector<uint64_t> values = {full};
    if (f.takes_too_wide) values.push_back(ones(f.width + 1));  // one bit past the field
    for (uint64_t v : values) {
      const V w = f.set(V{}, v);
      EXPECT_EQ(f.get(w), full) << view << "." << f.name << " written with " << std::hex << v;
      for (const Field<V>& other : fields) {
        if (&other == &f) continue;
        EXPECT_EQ(other.get(w), 0u) << view << "." << f.name << " written with " << std::hex << v
                                    << " reaches " << other.name;
      }
    }
  }
  // Every field at its full width, then each one cleared again: it alone reads 0.
  V all{};
  for (const Field<V>& f : fields) all = f.set(all, ones(f.width));
  for (const Field<V>& f : fields) EXPECT_EQ(f.get(all), ones(f.width)) << view << "." << f.name;
  for (const Field<V>& f : fields) {
    const V w = f.set(all, 0);
    for (const Field<V>& other : fields)
      EXPECT_EQ(other.get(w), &other == &f ? 0 : ones(other.width))
          << view << "." << f.name << " cleared, " << other.name << " read";
  }
}

// A word built with the writers against its raw value from the hardware's layout, so that a
// writer mirroring a wrong reader still fails.
struct KnownWord {
  const char* what;
  uint64_t lo, hi;                    // as built
  uint64_t expected_lo, expected_hi;  // as the hardware lays it out
};

inline void expect_known_words(const std::vector<KnownWord>& words) {
  for (const KnownWord& k : words) {
    EXPECT_EQ(k.lo, k.expected_lo) << k.what << std::hex << " lo " << k.lo;
    EXPECT_EQ(k.hi, k.expected_hi) << k.what << std::hex << " hi " << k.hi;
  }
}

}  // namespace test
