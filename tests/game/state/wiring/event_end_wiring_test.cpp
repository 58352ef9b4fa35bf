// An event that casts the player, played by the program after its own start-up: its end brings
// the player back from the event's passive step with the weapon it had in the area.
#include "fixtures/event_block_builder.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/player/character_records.h"
#include "game/player/character_switch.h"
#include "wiring_game.h"

namespace {

using EventEndWiring = wiring::WiringGame;

TEST_F(EventEndWiring, AnEventThatCastsThePlayerEndsWithThePlayerBackInItsMainRoutine) {
  // The start area's one event: the player cast as itself, a wait, then the end.
  fixture::EventBlockSpec e;
  e.actors = {{.slot = 0, .cls = 0, .kind = 255}};
  e.script = {1, 3, 0, 2};
  write_area(0x209, {{.type = 28, .id = 0, .bytes = fixture::event_block(e)}});
  start_game();
  ASSERT_EQ(g_AreaState.area, 0x209);
  // The area file's block comes first; the made event file's opening event follows it.
  ASSERT_EQ(progress().e_block_count, 2);
  GameObject* player = &game_player();
  CharacterBlock* block = pl_block_of(player);
  const uint8_t weapon = block->weapon_kind;
  ASSERT_EQ(player->routine, 1);

  event_set_kind(0);
  event_set_letter(0);
  state_word_a() |= kSAEventRuns;
  frame();
  EXPECT_EQ(player->routine, 4);  // cast: the passive step
  EXPECT_EQ(block->event_look, 54);
  // The event hands the player another weapon, as casting characters 1 and 2 does.
  const uint8_t other = weapon == 13 ? 14 : 13;
  pl_weapon_change_request(player, other, 2);
  frame();
  ASSERT_EQ(block->weapon_kind, other);
  for (int f = 0; f < 10 && (state_word_a() & kSAEventRuns || progress().player_state != 0); ++f)
    frame();
  ASSERT_FALSE(state_word_a() & kSAEventRuns);
  ASSERT_EQ(progress().player_state, 0);
  EXPECT_EQ(player->routine, 1);
  // The area's weapon is asked back and taken at the next frame's weapon change.
  frame();
  EXPECT_EQ(block->weapon_kind, weapon);
}

}  // namespace
