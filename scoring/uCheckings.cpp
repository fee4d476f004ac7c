// Where the plug-in keeps its files (the host folder), and its activity log.
#include "scoring/uCheckings.h"

#include "platform/Platform.h"
#include "rules/ByteSearch.h"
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

std::string PathInFolder(const std::string& folder, std::string_view name) {
    std::string path;
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
    return path;
}

void AppendLog(const std::string& logPath, std::string_view text) {
    // One write per line keeps the lines of overlapping calls whole.
    SmallText<256> line;
    line.Append(text).Append(kLineEnd);
    char* const bytes = line.Data();
    const char* const end = bytes + text.size();
    for (const char* at = FindLineBreak(bytes, end); at != end; at = FindLineBreak(at + 1, end)) {
        bytes[at - bytes] = ' ';
    }
    platform::AppendToFile(logPath, line.View());
}

}  // namespace tarvisk
