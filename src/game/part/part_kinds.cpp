#include "game/part/part_kinds.h"

#include <initializer_list>

#include "game/part/em1d_parts.h"
#include "game/part/wp06_arrow.h"
#include "game/part/wp08_ring.h"
#include "game/part/wp13_wp14.h"
#include "game/part/wp18_wp19.h"
#include "game/part/wp28_wp29.h"
#include "game/part/wp37_wave.h"
#include "game/part/wp38_pillars.h"
#include "game/part/wp39_wp3a.h"
#include "game/part/wp3b_wp3c.h"
#include "game/part/wp7a_core.h"
#include "game/part/wp7e_area_spawn.h"
#include "game/part/wp8a_wp90.h"
#include "game/part/wp97_blade.h"
#include "game/part/wp9a_strikes.h"
#include "game/part/wp9d_whirlwinds.h"
#include "game/part/wp9e_wp9f.h"
#include "game/part/wp_body.h"
#include "game/part/wp_chains.h"
#include "game/part/wp_grenades.h"
#include "game/part/wp_guns.h"
#include "game/part/wp_hazards.h"
#include "game/part/wp_swords.h"
#include "game/part/wp_traps.h"
#include "game/part/wp_waves.h"
#include "game/part/wpa_parts.h"
#include "game/part/wpac.h"
#include "game/part/wpb_parts.h"
#include "game/part/wpbc_wpc0.h"
#include "game/part/wpc1_blades.h"
#include "game/part/wpc_em0a.h"
#include "game/part/wpcb.h"
#include "game/part/wpcc_meteor.h"
#include "game/part/wpd0_wpc8.h"
#include "game/part/wpd1_bolts.h"
#include "game/part/wpd8_wpe1.h"
#include "game/part/wpe4_grab_shots.h"
#include "game/part/wpe9.h"
#include "game/part/wpec_wpf3.h"
#include "game/part/wpf7_wpf8.h"
#include "game/part/wpf_stones.h"

namespace {

// Kinds whose code has not landed keep a null entry and run the default routines.
constexpr PartKindTable make_table() {
  PartKindTable t{};
  auto set = [&t](uint8_t kind, PartKindRoutine fn) {
    if (kind < kPartKindsLow)
      t.low[kind] = fn;
    else
      t.high[kind - kPartKindsLow] = fn;
  };
  // The hero's blades and their twins.
  for (uint8_t k :
       {0x00, 0x01, 0x02, 0x03, 0x04, 0x0d, 0x0e, 0x0f, 0x81, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35})
    set(k, wp_sword_step);
  // The ordinary enemies' weapons.
  set(0xa0, wpa0_run);
  set(0xa1, wpa1_run);
  set(0xa4, wpa4_run);
  set(0xa5, wpa5_run);
  set(0xa8, wpa8_run);
  set(0xa9, wpa9_run);
  set(0xaa, wpaa_run);
  set(0xab, wpab_run);
  set(0xac, wpac_run);
  set(0xad, wpac_run);
  set(0xb0, wpb0_run);
  set(0xb2, wpb2_run);
  set(0xb4, wpb4_run);
  set(0xb5, wpb5_run);
  set(0xb6, wpb6_run);
  set(0xb7, wpb7_run);
  set(0xb8, wpb8_run);
  set(0xb9, wpb9_run);
  set(0xba, wpb8_run);
  // The body parts.
  set(0x0b, wp0b_run);
  set(0x0c, wp0c_run);
  set(0xff, wpff_run);
  // The hazard and strike volumes.
  set(0x70, wp70_run);
  set(0x71, wp71_run);
  set(0x73, wp73_run);
  for (uint8_t k : {0x74, 0x7b, 0x7d}) set(k, wp74_run);
  set(0x76, wp76_run);
  set(0x78, wp78_run);
  set(0x79, wp79_run);
  set(0x7c, wp7c_run);
  set(0x80, wp80_run);
  set(0x82, wp82_run);
  set(0x83, wp83_run);
  set(0x88, wp88_run);
  set(0x89, wp88_run);
  // The swords hung on joints.
  set(0xbc, wpbc_run);
  set(0xbd, wpbc_run);
  set(0xc0, wpc0_run);
  // The sword's wave attacks.
  set(0x08, wp08_run);
  set(0x09, wp09_run);
  set(0x0a, wp0a_run);
  set(0x37, wp37_run);
  // The quake pillars and the hero's weapons 57 and 58.
  set(0x38, wp38_run);
  set(0x39, wp39_run);
  set(0x3a, wp3a_run);
  // The area traps.
  set(0x72, wp72_run);
  set(0x75, wp75_run);
  set(0x77, wp77_run);
  set(0x7a, wp7a_run);
  set(0x7e, wp7e_run);
  // The chain weapons of the chain character.
  for (uint8_t k : {0x10, 0x11, 0x12, 0x15, 0x1b}) set(k, wp_chain_step);
  // Its pistol and gun, and the inert kind beside them.
  set(0x13, wp13_run);
  set(0x14, wp14_run);
  set(0x17, wp14_run);
  set(0x16, wp16_run);
  // The player's burst attacks.
  set(0x18, wp18_run);
  set(0x19, wp19_run);
  set(0x1a, wp1a_run);
  // The type-2 character's held weapon, gun, shots and weapon bodies.
  set(0x20, wp20_run);
  set(0x21, wp21_run);
  set(0x22, wp22_run);
  for (uint8_t k : {0x23, 0x24, 0x26}) set(k, wp23_run);
  // Its grenade, shell launcher and shells.
  set(0x25, wp25_run);
  set(0x27, wp27_run);
  set(0x2a, wp2a_run);
  // The type-3 character's twin blade and sb05's hit carriers.
  set(0x28, wp28_run);
  set(0x29, wp29_run);
  // The companion's thrown object and the hero's ground dome.
  set(0x3b, wp3b_run);
  set(0x3c, wp3c_run);
  // The stone fighters' body volumes, stone sets and bind projectiles.
  set(0xf4, wpf4_run);
  set(0xf5, wpf5_run);
  set(0xf6, wpf6_run);
  // The enemies' energy bolt.
  set(0xd1, wpd1_run);
  // The blade fighter's weapons and blast.
  set(0xc4, wpc4_run);
  set(0xc5, wpc5_run);
  set(0xc6, wpc6_run);
  // The swordsman's blade, held or thrown.
  set(0xc1, wpc1_run);
  // The meteor caller's meteor, hand bolt and hand volumes.
  set(0xcc, wpcc_run);
  set(0xcd, wpcd_run);
  set(0xce, wpce_run);
  // The grabbing caster's held weapon, shots and body volume.
  set(0xe4, wpe4_run);
  set(0xe5, wpe5_run);
  set(0xe6, wpe6_run);
  // The claws, body volumes, spit and tongue of em25 to em28 and em33.
  set(0xd8, wpd8_run);
  set(0xdb, wpd8_run);
  set(0xd9, wpd9_run);
  set(0xda, wpda_run);
  set(0xdc, wpdc_run);
  set(0xde, wpde_run);
  set(0xe1, wpe1_run);
  // The parts of em08, em0e, em11 and em2a.
  set(0xec, wpec_run);
  set(0xed, wped_run);
  set(0xee, wpee_run);
  set(0xf0, wpf0_run);
  set(0xf2, wpf2_run);
  set(0xf3, wpf3_run);
  // The held blades and body volumes of em0f, the em13 family, em15, em16 and em1b.
  for (uint8_t k : {0xd0, 0xdd, 0xe0}) set(k, wpd0_run);
  set(0xd4, wpd4_run);
  set(0xd6, wpd6_run);
  set(0xe2, wpe2_run);
  set(0xc8, wpc8_run);
  // The arena boss's thrown blade, falling strikes and whirlwinds.
  set(0x97, wp97_run);
  set(0x9a, wp9a_run);
  set(0x9d, wp9d_run);
  // The bow's arrow.
  set(0x06, wp06_run);
  // The foot soldier's thrown blade and the special enemy's chain weapon.
  set(0x8a, wp8a_run);
  set(0x90, wp90_run);
  // em09's and em0c's body volumes and em09's light bolt.
  set(0xca, wpca_run);
  set(0xe8, wpe8_run);
  set(0xcb, wpcb_run);
  // em0c's slime ball.
  set(0xe9, wpe9_run);
  // em34's lobbed fireball.
  set(0xf8, wpf8_run);
  // em34's burrowing creature.
  set(0xf7, wpf7_run);
  // The arena summoner's weapon, body volumes, ground wave and the volume kind beside them.
  set(0x98, wp98_run);
  set(0x99, wp99_run);
  set(0x9b, wp9b_run);
  set(0x9c, wp9c_run);
  // The arena minion's beam and shot.
  set(0x9e, wp9e_run);
  set(0x9f, wp9f_run);
  return t;
}

}  // namespace

const PartKindTable g_PartKindTable = make_table();

PartKindRoutine part_kind_routine(uint8_t kind) {
  return kind < kPartKindsLow ? g_PartKindTable.low[kind]
                              : g_PartKindTable.high[kind - kPartKindsLow];
}
