// The enemy's voice at one of its model joints: alive or dead, never while pinned or finished.
#include "class/c_model.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_damage_tables.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/sound/sound_services.h"

namespace {
constexpr uint32_t kHsPinAny = 0xf00;
constexpr uint32_t kFlagNoVoice = 0x40000;
// The attack whose hits keep their voice even when they ask for none.
constexpr uint8_t kAttackKeepsVoice = 79;
}  // namespace

void enemy_se_voice(GameObject* o, uint32_t joint) {
  EnemyObject* e = enemy_of(o);
  if ((e->hit_state & kHsPinAny) || e->kind >= kEnemyKinds) return;
  if ((hit_flags(e) & kFlagNoVoice) && hit_attack_id(e) != kAttackKeepsVoice) return;
  const int32_t id = EnemySoundRows[e->kind][e->hp >= 0 ? kSoundVoice : kSoundVoiceDead];
  if (id == -1) return;
  // The request follows the joint's place in the model, or the enemy's without a model.
  const Model* m = e->model.get();
  const Mat4* j = m ? model_world_matrix(m, joint) : nullptr;
  se_request(uint32_t(id), 0, j ? &j->row[3] : &e->position, 0, 0, 0, 0);
}
