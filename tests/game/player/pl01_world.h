#pragma once
// The chain-weapon character (type 1) played from the program's start-up: the player world with
// small models registered for the parts and the stage object its set-up makes and for its
// weapons, so that the set-up and the equipment can create them.
#include "game/part/part.h"
#include "game/player/pl01_state.h"
#include "player_world.h"

namespace pl01test {

inline constexpr uint8_t kChainWeapons[] = {16, 17, 18, 21, 23, 27};

class Pl01World : public pltest::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    switchtest::g_models[1] = skeleton_model(40);
    for (uint8_t kind : {11, 12, 19}) register_model(4, kind, 0, 2);
    // The stage object's file comes with the character's, after the switch has let go of the
    // old ones.
    CharacterSwitchLink link;
    link.load_player = [](int32_t t, int32_t v) {
      switchtest::g_player_loads.emplace_back(t, v);
      if (t == 1)
        asset_register(switchtest::place(skeleton_model(1, 21)), 132, 5, 205, 1, 0, 2);
      return asset_register(switchtest::place(switchtest::g_models[t]), 132, 0, uint8_t(t),
                            uint8_t(v), 0, 2);
    };
    link.variant_of = switchtest::variant_of;
    pl_switch_link_install(link);
    start(1);
    // The weapons' files, which the switch let go of.
    for (uint8_t kind = 16; kind <= 27; ++kind) register_model(4, kind, 0, 3);
    register_model(4, 33, 0, 255);
    b = pl_block_of(player);
    s = pl01_state();
    ASSERT_NE(s, nullptr);
  }

  // A model of n parts with joints in a chain, each 5 above its parent.
  static fixture::Bytes skeleton_model(uint32_t parts, uint8_t joints = 31) {
    fixture::ModelChunkSpec spec;
    spec.parts.assign(parts, fixture::ModelPartSpec{});
    for (uint8_t j = 0; j < joints; ++j)
      spec.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, 0.0f, j == 0 ? 0.0f : 5.0f, 0.0f});
    return fixture::model_chunk(spec);
  }
  static void register_model(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t key) {
    EXPECT_EQ(asset_register(switchtest::place(skeleton_model(1, 21)), 132, cls, kind, sub, 0, key), 1)
        << int(cls) << " " << int(kind);
  }

  // The player's children of the class and kind.
  int count_children(uint8_t cls, uint8_t kind) {
    int n = 0;
    for (auto& slot : player->children) {
      GameObject* o = slot.get();
      n += o != nullptr && obj_is_valid(o) && o->class_id == cls && o->kind == kind;
    }
    return n;
  }

  Pl01State* s = nullptr;
};

}  // namespace pl01test
