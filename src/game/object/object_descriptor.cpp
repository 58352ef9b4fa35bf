#include "game/object/object_descriptor.h"

#include <array>
#include <initializer_list>

#include "class/c_jchain.h"
#include "class/c_motion_services.h"
#include "game/enemy/enemy_services.h"
#include "game/object/game_object.h"
#include "game/object/stage_kind_sets.h"

uint32_t obj_work_size(uint8_t cls) {
  switch (cls) {
    case 0:
      return sizeof(CharacterObject);
    case 1:
      return kCompanionRecordBytes;
    case 2:
      return kEnemyRecordBytes;
    case 4:
      return sizeof(PartObject);
    default:
      return sizeof(ActorObject);
  }
}

namespace {

constexpr uint32_t work_of(uint8_t cls) {
  return cls == 0   ? sizeof(CharacterObject)
         : cls == 1 ? kCompanionRecordBytes
         : cls == 2 ? kEnemyRecordBytes
         : cls == 4 ? sizeof(PartObject)
                    : sizeof(ActorObject);
}

// A row as the tables list it: volumes/spheres/shadows/players, motion kind(layers, records,
// options), extra bytes.
constexpr ObjectDescriptor row(uint8_t cls, uint8_t kind, uint8_t hv, uint8_t sp, uint8_t sh,
                               uint8_t seq, uint8_t mk, uint8_t ml, uint8_t mr, uint8_t mo,
                               uint32_t extra) {
  return ObjectDescriptor{cls, kind, hv, sp, sh, seq, mk, ml, mr, mo, work_of(cls), extra};
}
constexpr ObjectDescriptor kEnd{kDescriptorEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr ObjectDescriptor kClass1[] = {
    row(1, 0x00, 2, 1, 1, 2, 1, 4, 4, 1, 80),  row(1, 0x01, 2, 1, 1, 2, 1, 4, 4, 1, 4),
    row(1, 0x02, 2, 1, 1, 1, 1, 4, 4, 1, 40),  row(1, 0x03, 2, 1, 1, 1, 1, 4, 4, 1, 20),
    row(1, 0x04, 0, 0, 0, 0, 1, 1, 2, 0, 16),  row(1, 0x05, 1, 1, 1, 1, 1, 4, 4, 1, 12),
    row(1, 0x06, 0, 0, 0, 0, 1, 1, 4, 0, 272), row(1, 0x07, 2, 1, 1, 2, 1, 4, 4, 1, 64),
    row(1, 0x08, 2, 1, 1, 2, 1, 4, 4, 1, 64),  kEnd,
};

constexpr ObjectDescriptor kClass7[] = {
    row(7, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    row(7, 0x01, 0, 0, 0, 0, 4, 0, 0, 1, kSwapPieceWorkBytes),
    row(7, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0),
    kEnd,
};

// Room-character kind 3 stands in the world: its collision body rides in its extra work.
constexpr uint32_t kBody = sizeof(CollisionBody);
// The fighters (0x01, 0x08, 0x17) keep their work and think before their body, at 48.
constexpr uint32_t kFighterExtra = 48 + kBody;
// The talkers' work (16 bytes) comes first, their body after, at 32.
constexpr uint32_t kTalkerExtra = 32 + kBody;
constexpr ObjectDescriptor kClass3[] = {
    row(3, 0x00, 1, 1, 1, 1, 2, 1, 0, 1, 0),
    row(3, 0x01, 1, 1, 1, 0, 2, 1, 0, 0, kFighterExtra),
    row(3, 0x08, 1, 1, 1, 0, 5, 1, 0, 0, kFighterExtra),
    row(3, 0x03, 1, 1, 1, 0, 1, 1, 4, 0, kBody),
    row(3, 0x02, 0, 0, 1, 0, 1, 1, 0, 1, 0),
    row(3, 0x04, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x05, 0, 0, 1, 1, 4, 0, 0, 1, 0),
    row(3, 0x06, 0, 0, 1, 1, 1, 1, 4, 1, 0),
    row(3, 0x07, 0, 0, 1, 1, 1, 1, 4, 1, 0),
    row(3, 0x13, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x0a, 0, 0, 1, 1, 4, 0, 0, 1, 0),
    row(3, 0x0c, 0, 0, 0, 0, 4, 0, 0, 1, 0),
    row(3, 0x0b, 0, 0, 0, 1, 4, 1, 0, 1, 0),
    row(3, 0x0d, 0, 1, 1, 1, 1, 1, 0, 1, kTalkerExtra),
    row(3, 0x0e, 0, 1, 1, 0, 1, 1, 0, 1, kTalkerExtra),
    row(3, 0x0f, 0, 1, 1, 0, 1, 1, 0, 0, kTalkerExtra),
    row(3, 0x10, 0, 1, 1, 0, 3, 1, 0, 0, kTalkerExtra),
    row(3, 0x11, 0, 1, 1, 1, 1, 1, 0, 1, kTalkerExtra),
    row(3, 0x12, 0, 1, 1, 0, 1, 1, 0, 1, kTalkerExtra),
    row(3, 0x14, 0, 1, 1, 0, 1, 1, 4, 1, kTalkerExtra),
    row(3, 0x15, 0, 0, 1, 0, 1, 1, 0, 1, 0),
    row(3, 0x1a, 0, 1, 1, 1, 1, 1, 0, 0, 80),
    row(3, 0x17, 1, 1, 1, 0, 1, 1, 0, 1, kFighterExtra),
    row(3, 0x1b, 0, 0, 0, 1, 1, 1, 0, 1, 0),
    row(3, 0x1c, 0, 0, 1, 2, 1, 4, 4, 1, 0),
    row(3, 0x1d, 0, 0, 1, 2, 1, 1, 0, 1, 0),
    row(3, 0x1e, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x1f, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x20, 0, 0, 1, 1, 4, 0, 0, 1, 0),
    row(3, 0x21, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x22, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x23, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    row(3, 0x24, 0, 0, 1, 1, 1, 1, 0, 1, 0),
    kEnd,
};
static_assert(std::size(kClass1) == 10 && std::size(kClass3) == 34 && std::size(kClass7) == 4);

// Enemies (kinds 0x00-0x32) by the rule of their set-up: one sphere and one shadow record, up to
// three hit volumes, a one-layer controller; where a kind's own code is not here yet, the row
// takes the top of each range so that no kind's set-up outgrows it.
constexpr ObjectDescriptor enemy_row(uint8_t k) {
  const uint8_t spheres = k == 0x0d ? 3 : (k == 0x17 || k == 0x18) ? 2 : k == 0x27 ? 0 : 1;
  const uint8_t shadows = (k == 0x0f || k == 0x25 || k == 0x26 || k == 0x27) ? 0 : 1;
  const uint8_t volumes = k == 0x1d ? 4 : (k == 0x17 || k == 0x18) ? 10 : k == 0x27 ? 0 : 3;
  const bool quat = k == 0x07 || k == 0x11 || k == 0x1e || k == 0x22 || k == 0x23 || k == 0x26 ||
                    k == 0x2a || k == 0x2f;
  const bool mtx = k == 0x21 || k == 0x24;
  const uint8_t motion = quat ? 2 : mtx ? 5 : 1;
  const uint8_t records = motion == 1 ? 4 : 0;
  const uint32_t extra = (k == 0x13 || k == 0x14 || k == 0x2e) ? 2752 : 368;
  return row(2, k, volumes, spheres, shadows, 0, motion, 1, records, motion == 1 ? 7 : 6, extra);
}

inline constexpr uint32_t kEnemyRows = 51;

// Parts (class 4). The class's own table holds the player-side kinds 0x00-0x40, the ones with a
// weapon file; the shared table holds the kinds from 0x41 on that have code of their own, the
// parts of enemies and room characters. A row declares what the kind's set-up takes: the chain
// weapons carry their chain records as extra work.
inline constexpr uint8_t kPlayerPartKindsLast = 0x40;
constexpr bool shared_part_kind(uint8_t k) {
  return listed(k,
                {{0x70, 0x7e}, {0x80, 0x83}, {0x88, 0x8a}, {0x90, 0x90}, {0x97, 0xa1}, {0xa4, 0xa5},
                 {0xa8, 0xad}, {0xb0, 0xb0}, {0xb2, 0xb2}, {0xb4, 0xba}, {0xbc, 0xbd}, {0xc0, 0xc1},
                 {0xc4, 0xc6}, {0xc8, 0xc8}, {0xca, 0xce}, {0xd0, 0xd1}, {0xd4, 0xd4}, {0xd6, 0xd6},
                 {0xd8, 0xde}, {0xe0, 0xe2}, {0xe4, 0xe6}, {0xe8, 0xe9}, {0xec, 0xee}, {0xf0, 0xf0},
                 {0xf2, 0xf8}, {0xff, 0xff}});
}
constexpr uint32_t chains(uint32_t n) { return n * uint32_t(sizeof(JointChain)); }
constexpr ObjectDescriptor part_row(uint8_t k) {
  switch (k) {
    case 0x00:  // the hero's blades, and the twin kinds that run their code
    case 0x81:
    case 0x0e:
    case 0x31:
    case 0x34:
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x01:
    case 0x0d:
    case 0x30:
    case 0x33:
      return row(4, k, 3, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x39:  // the hero's weapons 57 and 58
    case 0x3a:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x0f:
    case 0x32:
    case 0x35:
      return row(4, k, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x08:  // the ring of shock pillars
      return row(4, k, 8, 0, 0, 0, 0, 0, 0, 0, kWavePartWork);
    case 0x09:  // the sword's ground wave and whirlwind
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kWavePartWork);
    case 0x0a:
      return row(4, k, 6, 0, 0, 0, 0, 0, 0, 0, kWavePartWork);
    case 0x38:  // the quake pillar
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kPillarPartWork);
    case 0x20:  // the type-2 character's held weapon and weapon bodies
    case 0x23:
    case 0x24:
    case 0x26:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x22:  // the gun's shot
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kShotPartWork);
    case 0x25:  // the grenade: one volume and one sphere
      return row(4, k, 1, 1, 0, 0, 0, 0, 0, 0, kGrenadePartWork);
    case 0x27:  // the launcher's shell: its flight and blast volumes
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kShellPartWork);
    case 0x28:  // the twin blade: two blades, two sweeps and the owner's body
      return row(4, k, 5, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x29:  // sb05's hit carriers
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x3b:  // the companion's thrown object
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kThrownObjectWork);
    case 0x3c:  // the ground dome
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kDomeWork);
    case 0x06:  // the bow's arrow
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kBowShotPartWork);
    case 0x37:  // the sword wave
      return row(4, k, 3, 0, 0, 0, 0, 0, 0, 0, kSwordWavePartWork);
    case 0x0b:  // the kick volumes on the two legs
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x0c:  // the body volumes of charges, spins and specials
      return row(4, k, 5, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x10:  // wp10, and 0x1b with its routines
    case 0x1b:
      return row(4, k, 6, 0, 0, 0, 0, 0, 0, 0, chains(1));
    case 0x11:
      return row(4, k, 8, 0, 0, 0, 0, 0, 0, 0, chains(1));
    case 0x12:
      return row(4, k, 7, 0, 0, 0, 0, 0, 0, 0, chains(1));
    case 0x15:
      return row(4, k, 11, 0, 0, 0, 0, 0, 0, 0, chains(2));
    case 0x13:  // the pistol's butt, and the burst columns
    case 0x18:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x1a:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kColumnPartWork);
    case 0x19:
      return row(4, k, 4, 0, 0, 0, 0, 0, 0, 0, kRisingPiecesWork);
    case 0x90: {
      // The console's record of one chain and the kind's own words.
      constexpr uint32_t kConsoleExtra = 7216;
      return row(4, k, 10, 0, 0, 0, 0, 0, 0, 0,
                 chains(1) > kConsoleExtra ? chains(1) : kConsoleExtra);
    }
    case 0xa0:  // the enemy weapons of one volume each
    case 0xa1:
    case 0xa4:
    case 0xa5:
    case 0xa8:
    case 0xbc:  // the sword hung on joints: its blade, used under one owner only
    case 0xbd:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x98:  // the summoner's weapon: its blade and whole body, and the sphere it blocks with
      return row(4, k, 2, 1, 0, 0, 0, 0, 0, 0, kEm1dWeaponPartWork);
    case 0x99:  // and its body volumes
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x9e:  // the minion's beam and shot
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kBeamPartWork);
    case 0x9f:
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kMinionShotPartWork);
    case 0x9b:  // the summoner's ground wave and the volume that never opens
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kEm1dWavePartWork);
    case 0x9c:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, uint32_t(sizeof(Mat4)));
    case 0xc1:  // the swordsman's blade: two volumes held or thrown
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xc4:  // the blade fighter's morphing weapon, segmented weapon and blast
      return row(4, k, 1, 0, 0, 1, 0, 0, 0, 0, 0);
    case 0xc5:
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kSegmentPartWork);
    case 0xc6:
      return row(4, k, 16, 0, 0, 0, 0, 0, 0, 0, kBlastPartWork);
    case 0x97:  // the arena boss's thrown blade: its strike, floor and body volumes
      return row(4, k, 3, 0, 0, 0, 0, 0, 0, 0, kBladePartWork);
    case 0x9a:  // its falling strikes' column
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kStrikePartSetWork);
    case 0x9d:  // and its whirlwinds' column
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kWhirlwindPartWork);
    case 0xcc:  // the meteor caller's meteor and hand volumes, and its bolt with its frame
    case 0xce:
    case 0xe4:  // the grabbing caster's held weapon, shots and body volume
    case 0xe5:
    case 0xe6:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xcd:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, uint32_t(sizeof(Mat4)));
    case 0xd1:  // the energy bolt's strike and body volumes and its frame
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kBoltPartWork);
    case 0xf4:  // the stone fighters' body volumes, stone sets and short volumes
      return row(4, k, 7, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xf5:
      return row(4, k, 2, 1, 0, 0, 0, 0, 0, 0, kStoneSetWork);
    case 0xf6:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kStoneVolumeWork);
    case 0xff:  // the body attack
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x70:  // the hazard and strike volumes
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x71:
    case 0x73:
    case 0x74:
    case 0x76:
    case 0x79:
    case 0x7b:
    case 0x7d:
    case 0x80:
    case 0x83:
    case 0x88:
    case 0x89:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0x78:  // and those that keep their own frame matrix
    case 0x7c:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, uint32_t(sizeof(Mat4)));
    case 0x72:  // the area traps
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kSplashPartWork);
    case 0x75:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kStrikePartWork);
    case 0x77:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kWallPartWork);
    case 0x7a:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kCorePartWork);
    case 0x7e:  // its volume comes from the shared pool once it is near the player
      return row(4, k, 0, 0, 0, 0, 0, 0, 0, 0, kArrowPartWork);
    case 0xa9:  // the break-away piece, the archer's bow and its arrow
      return row(4, k, 0, 0, 0, 0, 0, 0, 0, 0, kPiecePartWork);
    case 0xaa:
      return row(4, k, 0, 0, 0, 0, 0, 0, 0, 0, kBowPartWork);
    case 0xab:
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kArrowBowPartWork);
    case 0xac:  // em03's staff and its ground wave
    case 0xad:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kStaffPartWork);
    case 0xb0:  // em04's claws, em05's weapon and strike, em0b's arms and body
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xb4:
    case 0xb5:
    case 0xb6:
    case 0xb7:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xb9:  // em06's body volumes
      return row(4, k, 3, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xb2:  // em04's shot: the frame its volume lies in
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kEm04ShotPartWork);
    case 0xcb:  // the thrown parts: their thrower hands them a joint's matrix and their flight
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kThrownPartWork);
    case 0xee:  // em08's and em28's spit
    case 0xda:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kThrownPartWork);
    case 0xe9:
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kThrownPartWork);
    case 0xf8:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kThrownPartWork);
    case 0x8a:  // em21's thrown blade: its two volumes and its flight
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kBladeFlightWork);
    case 0xca:  // em09's and em0c's body volumes
    case 0xe8:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xde:  // em27's tongue
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, kTonguePartWork);
    case 0xd8:  // the claws and body volumes of em25 to em28 and em33
    case 0xd9:
    case 0xdb:
    case 0xdc:
    case 0xe1:
    case 0xec:  // the blades and body volumes of em08, em11 and em2a, em0e's swarm pieces
    case 0xed:
    case 0xf0:
    case 0xf3:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xc8:  // the held blades and volumes of em13, em14, em15, em16, em1b and em2e
    case 0xd0:
    case 0xd4:
    case 0xd6:
    case 0xdd:
    case 0xe0:
      return row(4, k, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xe2:  // em0f's four body volumes
      return row(4, k, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    case 0xf2:  // em0e's flyers
      return row(4, k, 2, 0, 0, 0, 0, 0, 0, 0, kFlyerPartWork);
    case 0xb8:  // em06's flail: its head and handle volumes, its chain
    case 0xba:
      return row(4, k, 2, 0, 0, 0, 1, 1, 0, 0, kFlailPartWork);
    case 0xf7:  // em34's burrowing creature: its attack and body volumes, its sphere, its motion
                // controller and its work
      return row(4, k, 2, 1, 0, 0, 1, 1, 0, 0, kBurrowerPartWork);
    default:
      return row(4, k, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
}

inline constexpr uint32_t kClass4Rows = kPlayerPartKindsLast + 1;
inline constexpr uint32_t kClass5Rows = 256;
inline constexpr uint32_t kClass6Rows = 162;
inline constexpr uint32_t kSharedPartRows = 95;

template <uint32_t N>
struct Rows {
  ObjectDescriptor rows[N + 1];
};
template <uint32_t N>
constexpr Rows<N> rows_of(bool (*has_row)(uint8_t), ObjectDescriptor (*make)(uint8_t)) {
  Rows<N> t{};
  uint32_t n = 0;
  for (uint32_t k = 0; k < 256; ++k)
    if (has_row(uint8_t(k)) && n < N) t.rows[n++] = make(uint8_t(k));
  t.rows[n] = kEnd;
  return t;
}
// Stage objects (classes 5 and 6): a row for every kind with routines of its own or a static
// prop's. Every class-5 kind has one: a placed kind that falls back to the hit shell is made (and
// ends on its first step once it has a model), so it takes the shell's own row, kind 0's. The
// class-6 kinds that fall back to the hit shell are never created and have none.
constexpr ObjectDescriptor stage_row5(uint8_t k) {
  switch (k) {
    case 0xed:  // the course target: a sphere, a volume, a layered controller
      return row(5, k, 1, 1, 0, 0, 1, 1, 0, 0, kTargetCourseWork);
    case 0xef:  // the post and the marker: a volume, a layered controller
    case 0xf0:
      return row(5, k, 1, 0, 0, 0, 1, 1, 0, 0, kTargetCourseWork);
    case 0x00:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kHitShellWorkBytes);
    case 0x44:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kBrokenPiecesWork);
    case 0x59:  // the morph props' sequence player
    case 0x5a:
      return row(5, k, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    case 0x62:  // one collision sphere each
    case 0x14:
    case 0x15:
    case 0x5f:
    case 0x60:
    case 0x61:
    case 0x71:
    case 0xcc:
    case 0xe9:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0xdb:
      return row(5, k, 0, 2, 0, 0, 0, 0, 0, 0, 0);
    case 0xe7:  // the motion lid's sphere and its layered controller
      return row(5, k, 0, 1, 0, 0, 1, 1, 0, 0, 0);
    case 0xe6:  // the warp portal's sphere and its work
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kPortalWorkBytes);
    case 0x56:  // the save point's sphere and its background body
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kBody);
    case 0xe8:  // the switch's hit volume and its frame
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kSwitchWorkBytes);
    case 0xa3:  // the item pickup's fall, fade and item
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kPickupWorkBytes);
    case 0x26:  // the block's two struck volumes
      return row(5, k, 2, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0x16:  // the breakables: a damage volume, a sphere, their pieces
    case 0x32:
    case 0xdc:
    case 0xea:
    case 0xee:
    case 0x17:
    case 0x18:
    case 0x36:
    case 0x53:
    case 0x6a:
    case 0x6c:
    case 0x74:
      return row(5, k, 1, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0x68:  // the gate's two struck volumes
      return row(5, k, 2, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0x69:  // the jar and the toppling pillars
    case 0x6b:
    case 0x98:
    case 0xeb:
      return row(5, k, 1, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0x1f:  // the splitting pillar's two pieces
      return row(5, k, 1, 1, 0, 0, 0, 0, 0, 0, kPillarWorkBytes);
    case 0xda:  // the barricades' pieces
    case 0xf2:
      return row(5, k, 1, 1, 0, 0, 0, 0, 0, 0, kBarricadeWorkBytes);
    case 0x9d:  // the second set of struck props: their volumes, spheres and pieces
    case 0xa8:
    case 0xb8:
    case 0xbc:
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0x9e:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0xa4:
      return row(5, k, 2, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0xb7:  // the boards
      return row(5, k, 2, 0, 0, 0, 0, 0, 0, 0, kBoardWorkBytes);
    case 0xc7:  // the armour pieces' counters
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kArmourDebrisWorkBytes);
    case 0x54:  // the static remains' sphere
    case 0x6d:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0x3d:  // the seals: a damage volume, a sphere, a layered controller, their count
    case 0x88:
    case 0x89:
    case 0x8a:
    case 0x8b:
    case 0x8c:
    case 0x8d:
    case 0x8e:
    case 0x8f:
    case 0x90:
      return row(5, k, 1, 1, 0, 0, 1, 1, 0, 0, kSealWorkBytes);
    case 0x3e:  // the absorbing seal: a sphere, a layered controller, its orb store
      return row(5, k, 0, 1, 0, 0, 1, 1, 0, 0, kSealWorkBytes);
    case 0x45:  // the barrier: a sphere on its frame
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kBarrierWorkBytes);
    case 0x75:  // the levers' grab volume, glow point and moves
    case 0x77:
    case 0x79:
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kLeverWorkBytes);
    case 0x76:  // the gates' sphere and times
    case 0x78:
    case 0x7a:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kGateWorkBytes);
    case 0xb0:  // the chest's two volumes and sphere
      return row(5, k, 2, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0xb1:  // the level seals' sphere, sequence player, wait and events
    case 0xb2:
    case 0xb3:
    case 0xb4:
    case 0xb5:
    case 0xb6:
      return row(5, k, 0, 1, 0, 1, 0, 0, 0, 0, kLevelSealWorkBytes);
    case 0x7d:  // the collapsing barrier: a volume, a sphere, a layered controller, its frame
      return row(5, k, 1, 1, 0, 0, 1, 1, 0, 0, kCollapseWorkBytes);
    case 0x7f:  // the cut prop's volume and moves
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kMoveWorkBytes);
    case 0x84:  // the hazard's layered controller and swing count
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, kHazardWorkBytes);
    case 0x28:  // the list-screen point's sphere and collision body
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kBody);
    case 0x1a:  // the pull-down block's volume, floor and fall
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kPullBlockWorkBytes);
    case 0xb9:  // the moving props' speeds and counts
    case 0xe3:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kFlightWorkBytes);
    case 0x80:  // the thrown objects' grab volume, sphere, pieces and flight
    case 0x9a:
    case 0xe1:
    case 0xe2:
      return row(5, k, 1, 1, 0, 0, 0, 0, 0, 0, kThrowWorkBytes);
    case 0x86:  // the event set pieces: their spheres, counters and fall
    case 0x87:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kSetPieceWorkBytes);
    case 0xa5:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0xa6:
      return row(5, k, 0, 2, 0, 0, 0, 0, 0, 0, 0);
    case 0xa9:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kSetPieceWorkBytes);
    case 0xa0:  // the rubble's three pieces
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kShatterWorkBytes);
    case 0xaa:  // the pillars' pieces, fall and carried object
      return row(5, k, 0, 2, 0, 0, 0, 0, 0, 0, kFallingPillarWorkBytes);
    case 0x9b:  // the stage-7 machinery: solid props' spheres, swings, pistons, curves, circles
    case 0xab:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0xac:
    case 0xd3:
    case 0xd5:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kSwingWorkBytes);
    case 0xad:
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, kSwingWorkBytes);
    case 0xce:
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kPistonWorkBytes);
    case 0xd0:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kKeyCurveWorkBytes);
    case 0xd1:
    case 0xd2:
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, kCirclerWorkBytes);
    case 0xf3:  // the waiting figure's controller and count
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, kSetPieceWorkBytes);
    case 0xe4:  // the falling rocks' timers; the rock's bodies come with its model
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kRockWorkBytes);
    case 0x99:  // the raft's route, pulls and ride
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kRaftWorkBytes);
    case 0x1e:  // the hook point's volume, record and flight
      return row(5, k, 1, 0, 0, 0, 0, 0, 0, 0, kHookWorkBytes);
    case 0x4c:  // the sinking platform's stage and group move
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kPlatformWorkBytes);
    case 0x55:  // the pushed raft's sphere, bodies and counts
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kPushedRaftWorkBytes);
    case 0x49:  // the gear machine's spins, its lamp's colour, the mechanism's joints
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kGearWorkBytes);
    case 0x57:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kGearLampWorkBytes);
    case 0x4b:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kKeyedWorkBytes);
    case 0x47:  // the debris' source and pieces
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kDebrisWorkBytes);
    case 0x4d:  // the planks' sphere, bobs and tumbles
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, kPlankWorkBytes);
    case 0x33:  // the fire altar's sphere
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0x50:  // the door wings' two spheres
      return row(5, k, 0, 2, 0, 0, 0, 0, 0, 0, 0);
    case 0x63:  // the sliding wall's sphere
      return row(5, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0x64:  // the motion door: a sphere and a one-layer controller
      return row(5, k, 0, 1, 0, 0, 1, 1, 0, 0, 0);
    case 0x70:
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, 0);
    case 0x65:  // the spinner's angle, the set piece's travel, the bar's count
    case 0x72:
    case 0x82:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kEventPropWorkBytes);
    case 0x1c:  // the spawner's count, the leaper's target and flight
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kLeaperWorkBytes);
    case 0x25:  // the burst's six pieces
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, kBurstWorkBytes);
    case 0x2b:  // the motion props' one-layer controller
    case 0x2d:
      return row(5, k, 0, 0, 0, 0, 1, 1, 0, 0, 0);
    case 0x31:  // the sequence props' player
      return row(5, k, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    default:
      return row(5, k, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
}
constexpr ObjectDescriptor class5_row(uint8_t k) {
  ObjectDescriptor d = stage_row5(class5_shell_kind(k) ? 0 : k);
  d.kind = k;
  return d;
}
constexpr ObjectDescriptor stage_row6(uint8_t k) {
  switch (k) {
    case 0x04:  // the barriers' sphere
    case 0x0c:
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0x00:  // props with a bound one-layer controller
    case 0x0d:
    case 0x10:
    case 0x27:
    case 0x2a:
      return row(6, k, 0, 0, 0, 0, 1, 1, 0, 0, 0);
    case 0x43:  // sequence props: one player, 0x5a two
      return row(6, k, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    case 0x5a:
      return row(6, k, 0, 0, 0, 2, 0, 0, 0, 0, 0);
    case 0x31:  // the panel's pieces, the sign's rectangle
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kPanelWorkBytes);
    case 0x32:
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kSignWorkBytes);
    case 0x56:  // the swapping piece's point, distance and arc
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kSwapPieceWorkBytes);
    case 0x44:  // the machines' speeds and counts
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kMachineWorkBytes);
    case 0x4d:
    case 0x53:
    case 0x95:
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, kMachineWorkBytes);
    case 0x46:  // the gate's sphere
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0x48:  // a sphere and a volume for each arm
      return row(6, k, 4, 4, 0, 0, 0, 0, 0, 0, kArmWorkBytes);
    case 0x5b:
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, kBoulderWorkBytes);
    case 0x63:  // the animated prop's controller; the rising mechanism's with its sphere
      return row(6, k, 0, 0, 0, 0, 1, 1, 0, 0, 0);
    case 0x9c:
      return row(6, k, 0, 1, 0, 0, 1, 1, 0, 0, 0);
    case 0x93:  // the morph and face props' sequence player
    case 0x9d:
      return row(6, k, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    case 0x94:  // the blocker's, the stone's and the gate's sphere
    case 0xa2:
    case 0xac:
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, 0);
    case 0xa1:  // the tumbling block's sphere and fall
      return row(6, k, 0, 1, 0, 0, 0, 0, 0, 0, kMachineWorkBytes);
    case 0x98:  // the final stage's gates: a sphere on each leaf
    case 0x99:
    case 0xa5:
    case 0xae:
      return row(6, k, 0, 2, 0, 0, 0, 0, 0, 0, kFinalGateWorkBytes);
    case 0x9a:  // the collapsing wall's pieces
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kFinalWallWorkBytes);
    case 0x9b:  // the bridge's and the dynamos' counts; the core's with its volume
    case 0x9f:
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kFinalTimerWorkBytes);
    case 0xa0:
      return row(6, k, 1, 0, 0, 0, 0, 0, 0, 0, kFinalTimerWorkBytes);
    case 0x9e:  // the spinning piece's row and stage-model matrix
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kFinalSpinWorkBytes);
    case 0xad:  // the shell's pieces
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kFinalShellWorkBytes);
    case 0xaf:  // the cut-scene debris' falling joints
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, kFinalDebrisWorkBytes);
    default:
      return row(6, k, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  }
}

constexpr Rows<kClass4Rows> kClass4 =
    rows_of<kClass4Rows>([](uint8_t k) { return k <= kPlayerPartKindsLast; }, part_row);
constexpr Rows<kSharedPartRows> kSharedParts = rows_of<kSharedPartRows>(shared_part_kind, part_row);
constexpr Rows<kClass5Rows> kClass5 =
    rows_of<kClass5Rows>([](uint8_t) { return true; }, class5_row);
constexpr Rows<kClass6Rows> kClass6 =
    rows_of<kClass6Rows>([](uint8_t k) { return !class6_shell_kind(k); }, stage_row6);

constexpr uint32_t count_rows(const ObjectDescriptor* r) {
  uint32_t n = 0;
  while (r[n].cls != kDescriptorEnd) ++n;
  return n;
}
static_assert(count_rows(kClass4.rows) == kClass4Rows);
static_assert(count_rows(kSharedParts.rows) == kSharedPartRows);
static_assert(count_rows(kClass5.rows) == kClass5Rows);
static_assert(count_rows(kClass6.rows) == kClass6Rows);

// The shared table: the enemy rows, then the parts' rows (the built-in ones, or those installed
// in their place), then the end row.
struct SharedTable {
  ObjectDescriptor rows[kEnemyRows + kSharedPartRows + 1];
};
SharedTable make_shared(const ObjectDescriptor* parts) {
  SharedTable t{};
  uint32_t n = 0;
  for (uint32_t k = 0; k < kEnemyRows; ++k) t.rows[n++] = enemy_row(uint8_t(k));
  for (uint32_t i = 0; parts && i < kSharedPartRows && parts[i].cls != kDescriptorEnd; ++i)
    t.rows[n++] = parts[i];
  t.rows[n] = kEnd;
  return t;
}

constexpr ObjectDescriptor kEmpty[] = {kEnd};

constexpr const ObjectDescriptor* kBuiltIn[8] = {kEmpty,       kClass1,      kEmpty,       kClass3,
                                                 kClass4.rows, kClass5.rows, kClass6.rows, kClass7};

struct Tables {
  const ObjectDescriptor* cls[8] = {kBuiltIn[0], kBuiltIn[1], kBuiltIn[2], kBuiltIn[3],
                                    kBuiltIn[4], kBuiltIn[5], kBuiltIn[6], kBuiltIn[7]};
  SharedTable shared = make_shared(kSharedParts.rows);
};
Tables& tables() {
  static Tables t;
  return t;
}

const ObjectDescriptor* find_in(const ObjectDescriptor* rows, uint8_t cls, uint8_t kind) {
  for (; rows->cls != kDescriptorEnd; ++rows)
    if (rows->cls == cls && rows->kind == kind) return rows;
  return nullptr;
}

}  // namespace

const ObjectDescriptor* obj_descriptor_table(uint32_t table) {
  if (table == kDescriptorShared) return tables().shared.rows;
  return table < 8 ? kBuiltIn[table] : kEmpty;
}

void obj_descriptor_install(uint32_t table, const ObjectDescriptor* rows) {
  Tables& t = tables();
  if (table == kDescriptorShared) {
    // The enemies' part rows (class 4) follow the enemy rows.
    t.shared = make_shared(rows ? rows : kSharedParts.rows);
  } else if (table >= 1 && table <= 7) {
    t.cls[table] = rows ? rows : obj_descriptor_table(table);
  }
}

const ObjectDescriptor* obj_descriptor_find(uint8_t cls, uint8_t kind) {
  Tables& t = tables();
  if (cls >= 1 && cls <= 7)
    if (const ObjectDescriptor* d = find_in(t.cls[cls], cls, kind)) return d;
  return find_in(t.shared.rows, cls, kind);
}
