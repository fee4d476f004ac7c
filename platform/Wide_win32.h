// UTF-8 and the wide text of the Windows calls, shared by the Windows sources of this folder.
#pragma once

#include <string>
#include <string_view>

namespace tarvisk::platform {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// The wide form of a UTF-8 path for the system's calls. A path that comes near MAX_PATH or beyond
// once made absolute (a short relative one in a deep folder too) is given in full, prefixed with
// \\?\ (or \\?\UNC\ for a UNC path): so the wide calls take paths of up to 32,767 characters.
std::wstring SystemPath(const std::string& path);

}  // namespace tarvisk::platform
