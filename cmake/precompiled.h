// The heavy library headers nearly every file pulls in, precompiled once per target (see
// cmake/Precompiled.cmake). Marked as a system header, as they are: a compiler warning about
// their insides must not surface in every file that uses them.
#pragma GCC system_header

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
