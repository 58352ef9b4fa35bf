/*
 * Defines the shared, non-owning object pointers, null at the start, and the one game-call record.
 */
#include "shell/app_objects.h"

SoundDeviceInterface* AppSoundDevice = nullptr;
GsRenderer* AppRenderManager = nullptr;
TextureCache* AppTextureManager = nullptr;
VertexManager* AppVertexManager = nullptr;
AppTargetSet* AppTargets = nullptr;

AppGameCalls& AppGetGameCalls() {
  static AppGameCalls calls;
  return calls;
}
