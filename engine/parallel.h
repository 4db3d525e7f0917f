#pragma once

#include <cstdint>

namespace plenvu {

// Below this many pixel operations a loop runs on one thread: starting the
// team costs more than it saves, and on a busy machine much more.
inline bool WorthThreads(std::int64_t work) { return work >= (std::int64_t(1) << 16); }

}  // namespace plenvu
