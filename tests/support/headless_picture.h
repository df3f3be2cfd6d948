// Test support: what the headless platform shows and saves at the points the end-to-end tests reach,
// to hold a real game's screenshot or save file against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/x11_session.h"

namespace test_support {

// The picture the headless platform shows after the first level's scramble, and after one Space on it
// (the centre is selected).
std::vector<uint16_t> HeadlessPicture(bool afterSpace, uint32_t seed);
// Pixels of an 800 x 600 screenshot that are not the RGB565 colour of the headless picture, as the
// display widens it; the selection marker and the level line, drawn anew in random colours in every
// frame, are left out. -1 if the screenshot is not 800 x 600.
int PixelsUnlike(const Image& shot, bool afterSpace);
// The bytes of the save file the headless game writes on S after one Space on the first level.
std::string HeadlessSaveAfterSpace();

}  // namespace test_support
