// Conversion of the game's Windows-1252 texts to UTF-8 for the platform.
#pragma once

#include <string>
#include <string_view>

namespace text_encoding {

std::string Cp1252ToUtf8(std::string_view text);

}  // namespace text_encoding
