// How the runtime composes frames, for measuring: by its record of operations (the normal way), or
// every frame whole and handed on whole, as a runtime without the record does.
#pragma once

namespace screen {

// Every operation drawn as it comes and every frame handed to the platform whole: the cost to compare
// against.
void SetComposeWhole(bool whole);

}  // namespace screen
