// Checks of the built Tarvisk.TBP as the mail client sees it: a 32-bit DLL that names itself
// Tarvisk.TBP, exports the nine functions by name and ordinal, imports only Windows' own DLLs, and
// carries its version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/TarviskVersion.h"
#include "tests/support/WinTestSupport.h"
#include "tests/support/WinTestTools.h"
#include "tests/windows/PluginPath.h"

namespace tarvisk::wintest {
namespace {

struct ExpectedExport {
    const char* name;
    WORD ordinal;
};
// Listed in ordinal order and used by two tests: one reads the export table directly, the other
// asks GetProcAddress.
constexpr ExpectedExport kExports[] = {
    {"TBP_GetSpamScore", 1}, {"TBP_NeedCOM", 2},    {"TBP_Setup", 3},     {"TBP_Initialize", 4}, {"TBP_Finalize", 5},
    {"TBP_GetName", 6},      {"TBP_GetVersion", 7}, {"TBP_GetStatus", 8}, {"TBP_NeedConfig", 9},
};

// Loads the plug-in once for the whole suite and shares it through the static module_. The helpers
// below read the PE structures straight from the loaded image, so they work only while module_ is
// set.
class PluginImage : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        module_ = LoadLibraryA(PluginPath().c_str());
        ASSERT_NE(module_, nullptr) << PluginPath() << " error " << GetLastError();
    }
    // Stops the test before a helper reads through a null module_.
    void SetUp() override { ASSERT_NE(module_, nullptr) << "the plug-in did not load"; }
    static void TearDownTestSuite() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
            module_ = nullptr;
        }
    }

    // An HMODULE is the address at which the image is mapped, so the DOS header lies right there.
    static const unsigned char* Base() { return reinterpret_cast<const unsigned char*>(module_); }
    // e_lfanew in the DOS header gives the offset of the NT headers. The 32-bit layout is assumed
    // here, and IsA32BitDll checks the magic number that confirms it.
    static const IMAGE_NT_HEADERS32& Headers() {
        const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(Base());
        return *reinterpret_cast<const IMAGE_NT_HEADERS32*>(Base() + dos.e_lfanew);
    }
    // In a mapped image a relative virtual address is simply an offset from the base. The same sum
    // would be wrong for the raw file, whose sections lie at other offsets.
    template <typename T>
    static const T* At(DWORD rva) {
        return reinterpret_cast<const T*>(Base() + rva);
    }
    static const IMAGE_DATA_DIRECTORY& Directory(int entry) { return Headers().OptionalHeader.DataDirectory[entry]; }

    static HMODULE module_;
};

HMODULE PluginImage::module_ = nullptr;

TEST_F(PluginImage, IsA32BitDll) {
    EXPECT_EQ(Headers().Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(Headers().FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    // Characteristics is a set of flags, so only the DLL bit is tested.
    EXPECT_NE(Headers().FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    EXPECT_EQ(Headers().OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
}

TEST_F(PluginImage, ExportTableHoldsExactlyTheNineByNameAndOrdinal) {
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    // A zero address means that there is no export table, and At would then return the DOS header
    // instead.
    ASSERT_NE(directory.VirtualAddress, 0u);
    const auto& exports = *At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    // This name is stored inside the image by the linker and does not follow the name of the file
    // on disk.
    EXPECT_STREQ(At<char>(exports.Name), "Tarvisk.TBP");
    EXPECT_EQ(exports.Base, 1u);
    EXPECT_EQ(exports.NumberOfFunctions, 9u);
    // With nine functions and nine names, each expected name found below leaves no room for an
    // additional one.
    ASSERT_EQ(exports.NumberOfNames, 9u);

    const auto* names = At<DWORD>(exports.AddressOfNames);
    // Runs parallel to the names but holds zero-based indexes into the function table, not
    // ordinals. Index 0 plus the base of 1 gives ordinal 1.
    const auto* ordinals = At<WORD>(exports.AddressOfNameOrdinals);
    std::vector<std::pair<std::string, WORD>> found;
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        found.emplace_back(At<char>(names[i]), static_cast<WORD>(ordinals[i] + exports.Base));
    }
    for (const ExpectedExport& expected : kExports) {
        const auto entry =
            std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.first == expected.name; });
        ASSERT_NE(entry, found.end()) << expected.name << " is not exported by that name";
        EXPECT_EQ(entry->second, expected.ordinal) << expected.name;
    }
}

TEST_F(PluginImage, NameAndOrdinalFindTheSameFunction) {
    for (const ExpectedExport& expected : kExports) {
        const FARPROC byName = GetProcAddress(module_, expected.name);
        // MAKEINTRESOURCEA puts the number in the low word of the pointer, which GetProcAddress
        // then takes as an ordinal rather than the address of a name.
        const FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(expected.ordinal));
        EXPECT_NE(byName, nullptr) << expected.name;
        EXPECT_EQ(byName, byOrdinal) << expected.name;
    }
    // Decorated __stdcall names must not leak into the table.
    EXPECT_EQ(GetProcAddress(module_, "TBP_GetSpamScore@8"), nullptr);
    // The number after "@" counts argument bytes, 8 for two four-byte arguments. The two checks
    // cover the decoration with and without the leading underscore.
    EXPECT_EQ(GetProcAddress(module_, "_TBP_GetName@8"), nullptr);
}

TEST_F(PluginImage, ImportsOnlyWindowsOwnDlls) {
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(directory.VirtualAddress, 0u);
    // What every Windows installation has; no MinGW runtime (libstdc++, libgcc, winpthread).
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll", "advapi32.dll"};
    std::vector<std::string> imported;
    // The table has no count; a descriptor filled with zeros ends it.
    for (const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress); entry->Name != 0; ++entry) {
        std::string name = At<char>(entry->Name);
        // Windows ignores case in DLL names and linkers write them either way, so "KERNEL32.dll"
        // must equal "kernel32.dll". The cast to unsigned char keeps tolower from getting a
        // negative value.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        imported.push_back(name);
        // An EXPECT rather than an ASSERT, so that one run names every unwanted DLL.
        EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << "imports " << name;
    }
    // MessageBoxA for the dialogs.
    EXPECT_NE(std::find(imported.begin(), imported.end(), "user32.dll"), imported.end());
}

using testing::VersionString;

// Works on the file through its path, so it needs neither the fixture nor a loaded module.
TEST(PluginVersionResource, ReadsBackAsBuilt) {
    const std::string path = PluginPath();
    const std::vector<char> info = testing::VersionInfoOf(path);
    ASSERT_FALSE(info.empty()) << "no version resource, error " << GetLastError();

    void* value = nullptr;
    UINT length = 0;
    // A lone backslash asks for the root block, the fixed file information. The returned pointer
    // leads into info, which must therefore outlive every use of it.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileVersionMS, testing::kVersionHigh);
    EXPECT_EQ(fixed.dwFileVersionLS, testing::kVersionLow);
    EXPECT_EQ(fixed.dwProductVersionMS, testing::kVersionHigh);
    EXPECT_EQ(fixed.dwProductVersionLS, testing::kVersionLow);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));

    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are exactly one pair of words, the language first and then the code page, so the
    // resource declares a single translation.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0C0A);
    EXPECT_EQ(translation[1], 1252);

    EXPECT_EQ(VersionString(info, "FileVersion"), TARVISK_PLUGIN_FILE_VERSION_TEXT);
    EXPECT_EQ(VersionString(info, "ProductVersion"), TARVISK_PRODUCT_VERSION_TEXT);
    for (const char* absent : {"CompanyName", "FileDescription", "ProductName"}) {
        EXPECT_EQ(VersionString(info, absent), std::nullopt) << absent;
    }
}

using CopyOutFn = int32_t(__stdcall*)(char*, int32_t);
using NoArgumentFn = int32_t(__stdcall*)();
using NoResultFn = void(__stdcall*)();

// Returns null when the name is not exported, so callers assert before they call. Fn must be a
// __stdcall type: there the called function removes its arguments, and a pointer with another
// convention would leave the stack unbalanced.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST_F(PluginImage, FixedTextsAndConstantsThroughStdcallPointers) {
    struct {
        const char* name;
        std::string text;
    } const copyOuts[] = {{"TBP_GetName", "Quorvantis Anti-Spam plug-in"},
                          {"TBP_GetVersion", TARVISK_PLUGIN_VERSION_TEXT}};
    for (const auto& copyOut : copyOuts) {
        const auto fn = Export<CopyOutFn>(module_, copyOut.name);
        ASSERT_NE(fn, nullptr) << copyOut.name;
        char buffer[100];
        // The filler makes a write past the text visible: a terminating zero would replace the "#"
        // that is checked right after the text.
        std::memset(buffer, '#', sizeof buffer);
        int32_t stackDelta = -1;
        // Called through the helper, which reports how far the stack pointer moved. The start
        // value of -1 makes sure that a 0 was really measured.
        EXPECT_EQ(CallWithTwoArguments(reinterpret_cast<const void*>(fn), reinterpret_cast<uintptr_t>(buffer),
                                       sizeof buffer, stackDelta),
                  static_cast<int32_t>(copyOut.text.size()));
        EXPECT_EQ(stackDelta, 0) << copyOut.name << " does not remove its arguments";
        EXPECT_EQ(std::string(buffer, copyOut.text.size()), copyOut.text);
        EXPECT_EQ(buffer[copyOut.text.size()], '#') << "no terminating zero";
        // A null buffer of size 0 asks for the full length, 28 for the name. A buffer of 3 gets a
        // shortened copy, and the result is then the number of bytes copied.
        EXPECT_EQ(fn(nullptr, 0), static_cast<int32_t>(copyOut.text.size()));
        EXPECT_EQ(fn(buffer, 3), 3);
    }
    for (const char* name : {"TBP_NeedCOM", "TBP_Setup", "TBP_GetStatus", "TBP_NeedConfig"}) {
        const auto fn = Export<NoArgumentFn>(module_, name);
        ASSERT_NE(fn, nullptr) << name;
        EXPECT_EQ(fn(), 0) << name;
    }
    for (const char* name : {"TBP_Initialize", "TBP_Finalize"}) {
        const auto fn = Export<NoResultFn>(module_, name);
        ASSERT_NE(fn, nullptr) << name;
        // These return nothing, so the test only shows that they can be called on a loaded plug-in
        // and come back.
        fn();
    }
}

}  // namespace
}  // namespace tarvisk::wintest
