#include "scoring/uCheckings.h"

#include "platform/Platform.h"
#include "rules/TextFile.h"
#include "scoring/SmallText.h"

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

std::string LogPath(const std::string& folder) {
    std::string path;
    path.reserve(folder.size() + LogFileName.size());
    path.append(folder).append(LogFileName);
    return path;
}

void AppendLog(const std::string& logPath, std::string_view text) {
    // One write per line keeps the lines of overlapping calls whole.
    SmallText<256> line;
    line.Append(text).Append(kLineEnd);
    char* const bytes = line.Data();
    for (size_t at = 0; at < text.size(); ++at) {
        if (bytes[at] == '\r' || bytes[at] == '\n') {
            bytes[at] = ' ';
        }
    }
    platform::AppendToFile(logPath, line.View());
}

}  // namespace tarvisk
