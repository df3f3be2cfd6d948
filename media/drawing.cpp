// Drawing on the screen (placeholder).
#include "media/interface.h"

void DrawInit() {}
DrawContext* ScreenDrawContext() { return nullptr; }
void ScreenDrawContextRelease() {}
Surface* DrawBegin(DrawContext*) { return nullptr; }
void DrawEnd() {}
void DrawFrontColor(int32_t, int32_t, int32_t) {}
void DrawBackColor(int32_t, int32_t, int32_t) {}
void DrawMoveTo(int32_t, int32_t) {}
void DrawString(std::string_view) {}
void DrawLine(int32_t, int32_t, int32_t, int32_t) {}
void DrawLineColor(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
