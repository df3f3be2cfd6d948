// The default font (placeholder).
#include "media/platform/font/font.h"

namespace font {
bool Open() { return false; }
int CellHeight() { return 16; }
bool Render(std::string_view, Mask*) { return false; }
}  // namespace font
