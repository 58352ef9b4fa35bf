/*
 * Checks what program start-up leaves in the global effect manager and hooks: chosen family slots
 * must resolve to their main routines, three hooks must be set, and the colour animation must
 * point at the built-in colours. Nothing is reset or spawned first, so the checks read the state
 * as start-up left it.
 */
#include <gtest/gtest.h>

#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/effect2/effect2_services.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx17.h"
#include "game/effect2/fx18.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx31.h"
#include "program_startup.h"

namespace {

TEST(EffectStartup, TheGameInitialisationFillsTheFamilyTableAndTheHooks) {
  // ASSERT ends the test here, as the checks below mean nothing after a failed start-up.
  ASSERT_TRUE(test::program_startup().started);
  const EffectManager& m = g_EffectManager;
  EXPECT_EQ(effect_routine(m.families[0]), &fx00_main);
  EXPECT_EQ(effect_routine(m.families[15]), &fx15_main);
  EXPECT_EQ(effect_routine(m.families[16]), &fx16_main);
  EXPECT_EQ(effect_routine(m.families[17]), &fx17_main);
  EXPECT_EQ(effect_routine(m.families[18]), &fx18_main);
  EXPECT_EQ(effect_routine(m.families[19]), &fx19_main);
  EXPECT_EQ(effect_routine(m.families[20]), &fx20_main);
  EXPECT_EQ(effect_routine(m.families[31]), &fx31_main);
  EXPECT_NE(effect_hooks().end_parts, nullptr);
  EXPECT_NE(effect_hooks().object_exists, nullptr);
  EXPECT_NE(effect_hooks().player, nullptr);
  EXPECT_EQ(m.colour_animation.get(), effect_stores()->colour_builtin);
}

}  // namespace
