#pragma once
// The warp record's and the extras screens' links to the game layer.
void AppInstallExtrasLinks();
