#include "scoring/uCheckings.h"

#include "platform/Platform.h"
#include "rules/TextFile.h"

namespace tarvisk {

std::string HostFolder() {
    std::string path = platform::ExecutablePath();
    const size_t last = path.rfind(platform::kPathSeparator);
    if (last == std::string::npos) {
        return {};
    }
    path.resize(last + 1);
    return path;
}

void AppendLog(const std::string& folder, std::string_view text) {
    std::string path = folder;
    path.append(LogFileName);
    // One write per line keeps the lines of overlapping calls whole.
    std::string line;
    line.reserve(text.size() + kLineEnd.size());
    line.append(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    line.append(kLineEnd);
    platform::AppendToFile(path, line);
}

}  // namespace tarvisk
