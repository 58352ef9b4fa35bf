#pragma once
// The made hero: its figure, textures and motions, and the weapon parts' model, texture and
// motions.
#include "fixtures/fixtures.h"

namespace demo_area {

fixture::Bytes hero_model();
fixture::Bytes hero_textures();
fixture::Bytes hero_motions();
fixture::Bytes weapon_model();
fixture::Bytes weapon_texture();
fixture::Bytes weapon_motions();

}  // namespace demo_area
