// Sprites (placeholder).
#include "media/interface.h"

int32_t SpriteLoad(int32_t, const char*) { return 0; }
void SpriteSetColorKey(int32_t, int32_t, int32_t, int32_t) {}
void SpriteDrawKeyed(int32_t, int32_t, int32_t) {}
int32_t SpriteLoadFile(int32_t, const char*, int32_t) { return 0; }
Surface* SpriteLoadBitmap(int32_t, const uint8_t*, size_t, int32_t, const char*) { return nullptr; }
void SpriteTableGrow(int32_t) {}
void SpriteFree(int32_t) {}
Surface* TargetSelect(int32_t) { return nullptr; }
Surface* SpriteLoadMemory(int32_t, const uint8_t*, size_t, int32_t) { return nullptr; }
Surface* SpriteGrab(int32_t, int32_t, int32_t, int32_t, int32_t) { return nullptr; }
Surface* SpriteCopy(int32_t, int32_t, int32_t) { return nullptr; }
Surface* SpriteCopy(int32_t, int32_t) { return nullptr; }
Surface* SpriteCreate(int32_t, int32_t, int32_t, int32_t) { return nullptr; }
int32_t SpriteWidth(int32_t) { return 0; }
int32_t SpriteHeight(int32_t) { return 0; }
int32_t SpriteDepth(int32_t) { return 0; }
DrawContext* SpriteDrawContext(int32_t) { return nullptr; }
