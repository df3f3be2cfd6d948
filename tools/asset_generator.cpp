// Writes the game's images and sounds into one folder and, when given a second, its icons there.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/asset_audio.h"
#include "tools/asset_banner.h"
#include "tools/asset_icon.h"
#include "tools/asset_template.h"
#include "tools/asset_tiles.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    std::fprintf(stderr, "kolorundell-assets: cannot encode %s\n", path.string().c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "kolorundell-assets: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

// The icon theme's PNG files kolorundell-SIZE.png, and the window icon kolorundell.bmp: 32 bits, its
// alpha as SDL reads it, clear pixels also in the key colour.
bool WriteIcons(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  for (int size : assets::kIconSizes) {
    const std::string name = "kolorundell-" + std::to_string(size) + ".png";
    ok = WriteFile(dir / name, assets::EncodePng(assets::PaintIcon(size).WithAlpha())) && ok;
  }
  const bmp_file::Picture window = assets::PaintIcon(assets::kWindowIconSize).WithAlpha();
  return WriteFile(dir / "kolorundell.bmp", bmp_file::Encode(window, 32)) && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kolorundell-assets OUTPUT_FOLDER [ICON_FOLDER]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // A folder that cannot be made shows up below as files that cannot be written.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  using assets::TileColour;
  const struct {
    const char* name;
    TileColour colour;
  } tiles[] = {{"blau.bmp", assets::kBlue}, {"braun.bmp", assets::kBrown},
               {"gelb.bmp", assets::kYellow}, {"rot.bmp", assets::kRed}};
  bool ok = true;
  for (const auto& t : tiles) ok = WriteFile(dir / t.name, assets::PaintTile(t.colour, 50).EncodeBmp()) && ok;
  ok = WriteFile(dir / "banner.bmp", assets::PaintBanner().EncodeBmp()) && ok;
  ok = WriteFile(dir / "vorlage1.bmp", assets::PaintTemplate().EncodeBmp()) && ok;
  ok = WriteFile(dir / "rad.wav", assets::EncodeWav(assets::SynthesiseTurnClick(), assets::kSampleRate)) && ok;
  ok = WriteFile(dir / "farbe.wav", assets::EncodeWav(assets::SynthesiseSolvedChime(), assets::kSampleRate)) && ok;
  if (argc == 3) ok = WriteIcons(argv[2]) && ok;
  return ok ? 0 : 1;
}
