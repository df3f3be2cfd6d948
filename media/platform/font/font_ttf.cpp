// The default font: DejaVu Sans found through fontconfig, rendered by SDL_ttf into coverage masks.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "media/platform/font/font.h"

namespace font {
namespace {

// The game sets its text lines 18 pixels apart, so a cell may be at most that high.
constexpr int kMaxCellHeight = 18;
// 13 pt DejaVu Sans has a 16-pixel cell, and its widest control line ("Pfeiltasten für die Auswahl
// des Farbkreises.", 285 pixels from x = 10) ends at x = 295, left of the tiles that start at x = 300;
// at 14 pt that line would reach x = 316. Smaller sizes are tried only if a different build of the
// font makes this one too tall.
constexpr int kPointSize = 13;
constexpr int kSmallestPointSize = 6;

struct FontState {
  bool tried = false;
  TTF_Font* font = nullptr;
  int cellHeight = 0;
};

FontState state;

std::string FontFile() {
  if (!FcInit()) return {};
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
  if (!pattern) {
    FcFini();
    return {};
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  // Only the path is needed; nothing else in the program uses fontconfig, so its configuration goes.
  FcFini();
  return file;
}

}  // namespace

bool Open() {
  if (state.tried) return state.font != nullptr;
  state.tried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const std::string file = FontFile();
  if (file.empty()) return false;
  for (int size = kPointSize; size >= kSmallestPointSize; --size) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) return false;
    if (TTF_FontHeight(f) <= kMaxCellHeight) {
      state.font = f;
      state.cellHeight = TTF_FontHeight(f);
      return true;
    }
    TTF_CloseFont(f);
  }
  return false;
}

int CellHeight() { return Open() ? state.cellHeight : 0; }

bool Render(std::string_view utf8, Mask* out) {
  if (!Open()) return false;
  const std::string text(utf8);
  out->width = 0;
  out->height = state.cellHeight;
  out->coverage.clear();
  int width = 0, height = 0;
  if (TTF_SizeUTF8(state.font, text.c_str(), &width, &height) != 0) return false;
  if (width <= 0) return true;  // an empty text covers nothing and advances nothing
  // White on black: the shaded surface's palette index is the coverage.
  SDL_Surface* s = TTF_RenderUTF8_Shaded(state.font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                         SDL_Color{0, 0, 0, 255});
  if (!s) return false;
  const bool indexed = s->format && s->format->BytesPerPixel == 1;
  if (indexed) {
    out->width = s->w;
    out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
    const int rows = std::min(s->h, out->height);
    const auto* pixels = static_cast<const uint8_t*>(s->pixels);
    for (int y = 0; y < rows; ++y)
      std::memcpy(out->coverage.data() + size_t(y) * size_t(out->width), pixels + size_t(y) * size_t(s->pitch),
                  size_t(out->width));
  }
  SDL_FreeSurface(s);
  return indexed;
}

}  // namespace font
