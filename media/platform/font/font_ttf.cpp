// The default font: DejaVu Sans found through fontconfig or at its Debian path, rendered by SDL_ttf
// into coverage masks.
#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
constexpr int kPointSize = kTextPoints;
constexpr int kSmallestPointSize = 6;

struct FontState {
  Search search;
  bool tried = false;
  TTF_Font* font = nullptr;
  std::string file;  // where the font came from
  int cellHeight = 0;
  // The same font at another size, for boxes drawn at the display's scale; the last size asked for.
  TTF_Font* sized = nullptr;
  int sizedPoints = 0;
  std::string why;  // why no font opened
};

FontState state;

// fontconfig's file for the family; empty, with the reason in `why`, when it names none.
std::string MatchedFile(const std::string& family, std::string* why) {
  *why = "fontconfig names no file for " + family;
  if (!FcInit()) {
    *why = "fontconfig cannot start";
    return {};
  }
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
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

// Why `file` cannot be a font file before SDL_ttf reads it; empty when it is a readable plain file.
std::string FileProblem(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "file not found";
    if (errno == EACCES) return "no permission to read it";
    return std::strerror(errno);
  }
  struct stat info;
  const bool statted = fstat(fd, &info) == 0;
  close(fd);
  if (!statted) return "cannot be read";
  if (S_ISDIR(info.st_mode)) return "a folder, not a font file";
  if (!S_ISREG(info.st_mode)) return "not a plain file";
  return {};
}

// The font in `file` at the largest size up to kPointSize whose cell fits a text line; null, with the
// reason in `why`, if there is none.
TTF_Font* OpenFitting(const std::string& file, std::string* why) {
  const std::string problem = FileProblem(file);
  if (!problem.empty()) {
    *why = file + ": " + problem;
    return nullptr;
  }
  for (int size = kPointSize; size >= kSmallestPointSize; --size) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
      *why = file + ": not a font file (" + TTF_GetError() + ")";
      return nullptr;
    }
    if (TTF_FontHeight(f) <= kMaxCellHeight) return f;
    TTF_CloseFont(f);
  }
  *why = file + ": too tall for text lines " + std::to_string(kMaxCellHeight) + " pixels apart";
  return nullptr;
}

// Opens the first usable font of the search into the state; otherwise the state says why not.
void OpenFirstUsable() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    state.why = std::string("no usable font: SDL_ttf cannot start (") + TTF_GetError() + ")";
    return;
  }
  std::string matchedWhy, fallbackWhy;
  const std::string matched = MatchedFile(state.search.family, &matchedWhy);
  if (!matched.empty() && (state.font = OpenFitting(matched, &matchedWhy))) state.file = matched;
  // fontconfig without fonts configured still leaves the font where the system's package puts it.
  if (!state.font && matched != state.search.fallbackFile &&
      (state.font = OpenFitting(state.search.fallbackFile, &fallbackWhy)))
    state.file = state.search.fallbackFile;
  if (state.font) {
    state.cellHeight = TTF_FontHeight(state.font);
    return;
  }
  state.why = "no usable font: " + matchedWhy + (fallbackWhy.empty() ? "" : "; " + fallbackWhy);
}

}  // namespace

void SetSearch(const Search& search) {
  if (state.font) TTF_CloseFont(state.font);
  if (state.sized) TTF_CloseFont(state.sized);
  state = FontState{};
  state.search = search;
}

bool Open(std::string* why) {
  if (!state.tried) {
    state.tried = true;
    OpenFirstUsable();
  }
  if (why) *why = state.font ? std::string() : state.why;
  return state.font != nullptr;
}

int CellHeight() { return Open() ? state.cellHeight : 0; }

namespace {

// The font at `points`, opened once per size change; null if it cannot be.
TTF_Font* FontAt(int points) {
  if (!Open() || points <= 0) return nullptr;
  if (state.sized && state.sizedPoints == points) return state.sized;
  if (state.sized) TTF_CloseFont(state.sized);
  state.sized = TTF_OpenFont(state.file.c_str(), points);
  state.sizedPoints = state.sized ? points : 0;
  return state.sized;
}

bool RenderWith(TTF_Font* font, std::string_view utf8, Mask* out) {
  const std::string text(utf8);
  out->width = 0;
  out->height = TTF_FontHeight(font);
  out->coverage.clear();
  int width = 0, height = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return false;
  if (width <= 0) return true;  // an empty text covers nothing and advances nothing
  // White on black: the shaded surface's palette index is the coverage.
  SDL_Surface* s = TTF_RenderUTF8_Shaded(font, text.c_str(), SDL_Color{255, 255, 255, 255},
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

}  // namespace

bool Render(std::string_view utf8, Mask* out) { return Open() && RenderWith(state.font, utf8, out); }

int CellHeightAt(int points) {
  TTF_Font* f = FontAt(points);
  return f ? TTF_FontHeight(f) : 0;
}

bool RenderAt(std::string_view utf8, int points, Mask* out) {
  TTF_Font* f = FontAt(points);
  return f && RenderWith(f, utf8, out);
}

}  // namespace font
