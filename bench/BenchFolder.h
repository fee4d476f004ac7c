// The folder of the running benchmark, where it keeps its rule files, log and outputs and finds the
// plug-in and tarvisk-host beside it.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace tarvisk::bench {

// The folder of the running program; ends with a separator.
inline std::string OwnFolder() {
    const std::string self = platform::ExecutablePath();
    return self.substr(0, self.rfind(platform::kPathSeparator) + 1);
}

}  // namespace tarvisk::bench
