#pragma once
// Family 8's own-update effects over the started program, on the joint-effect fixture's objects,
// with the sound requests recorded by that fixture.
#include <vector>

#include "../fx09/fx09_fixture.h"
#include "game/effect/fx08_custom_fields.h"

namespace fx08custom {

using fx09test::bank_of;
using fx09test::family_of;
using fx09test::kind_of;
using fx09test::sounds;

class Custom : public fx09test::JointFx {
 protected:
  static std::vector<EffectInstance*> own(uint8_t kind, uint32_t update) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : active_list())
      if (family_of(e) == 0xff && kind_of(e) == kind && e->update == update) out.push_back(e);
    return out;
  }
};

}  // namespace fx08custom
