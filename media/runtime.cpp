// The one runtime object and the reset that makes it fresh.
#include "media/runtime.h"

namespace runtime {

Runtime& Get() {
  static Runtime* const theRuntime = new Runtime;
  return *theRuntime;
}

void Reset() {
  sound::FreeAll();
  files::CloseAll();
  Get() = Runtime{};
}

}  // namespace runtime
