// The save parts' checks at their edges: the word XOR reaches the last whole word the byte sum
// covers, and a loaded header keeps the largest resolution the options offer.
#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "game/menu/options_menu.h"
#include "game/menu/save_format.h"

namespace {

// Two bytes of one word swapped leave the byte sum as it was: only the word XOR sees it.
TEST(SaveChecks, ASwapWithinAnyCoveredWordBreaksTheSeal) {
  for (uint32_t word : {0u, 3u}) {
    std::array<uint8_t, 24> part{};  // 16 covered bytes, four whole words
    for (uint32_t i = 0; i < 16; ++i) part[i] = uint8_t(i + 1);
    save_seal(part.data(), uint32_t(part.size()));
    ASSERT_TRUE(save_sealed(part.data(), uint32_t(part.size())));
    std::swap(part[4 * word], part[4 * word + 1]);
    EXPECT_FALSE(save_sealed(part.data(), uint32_t(part.size()))) << "word " << word;
  }
}

TEST(SaveChecks, AHeaderKeepsTheLargestResolutionAndReplacesOnePastIt) {
  const struct {
    uint8_t saved, loaded;
    bool fixed;
  } cases[] = {{kResolutionLargest, kResolutionLargest, false},
               {uint8_t(kResolutionLargest + 1), kSaveResolutionDefault, true}};
  for (const auto& c : cases) {
    SaveHeader h{};
    h.options.resolution_index = c.saved;
    h.options.light_mode = kSaveLightModeDefault;
    h.options.sound_output_mode = kSaveOutputModeDefault;
    EXPECT_EQ(save_header_options_fix(&h), c.fixed) << int(c.saved);
    EXPECT_EQ(h.options.resolution_index, c.loaded) << int(c.saved);
  }
}

}  // namespace
