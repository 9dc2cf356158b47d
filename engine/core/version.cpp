/*
 * Returns the version text that the build passes in as FH_VERSION.
 */
#include "engine/core/version.h"

#ifndef FH_VERSION
#error "FH_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace fh {

const char* applicationVersion() { return FH_VERSION; }

}  // namespace fh
