#include "mail/MailReader.h"

#include <gmime/gmime.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "mail/HeaderBlocks.h"
#include "platform/Host.h"

namespace tarvisk::mail {

namespace {

// Opens path for reading without waiting on a FIFO, and reads it when it is a regular file;
// anything else is skipped. Answers false when the sink asked to stop.
bool ReadMessageFile(const std::string& path, BlockSink& sink) {
    std::string why;
    const int fd = platform::OpenForReading(path, why);
    if (fd < 0) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be opened: " + why);
        return true;
    }
    struct stat status {};
    bool more = true;
    if (::fstat(fd, &status) != 0) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be read: " + std::generic_category().message(errno));
    } else if (!S_ISREG(status.st_mode)) {
        sink.Skipped(path, SkipReason::NotMail, "not a regular file");
    } else {
        more = ReadStreamBlocks(fd, path, sink);
    }
    ::close(fd);
    return more;
}

// A file of a folder's listing, and whether the listing says it is a regular file.
struct Listed {
    std::string path;
    bool regular;
};

// Reads the listed files in name order: each a message file, or skipped with the reason.
bool ReadListedFiles(std::vector<Listed>& files, BlockSink& sink) {
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.path < b.path; });
    for (const auto& [file, regular] : files) {
        if (sink.Stopped()) {
            return false;
        }
        if (regular) {
            // ReadMessageFile still refuses what is no longer a regular file when it is opened.
            if (!ReadMessageFile(file, sink)) {
                return false;
            }
            continue;
        }
        std::string why;
        const platform::FileKind kind = platform::KindOf(file, why);
        if (kind == platform::FileKind::Unreadable) {
            sink.Skipped(file, SkipReason::Unreadable, "cannot be read: " + why);
        } else if (kind != platform::FileKind::File) {
            sink.Skipped(file, SkipReason::NotMail, "not a regular file");
        } else if (!ReadMessageFile(file, sink)) {
            return false;
        }
    }
    return true;
}

// A file name that ends in ".eml", in any case.
bool IsEmlName(const std::string& name) {
    constexpr std::string_view kEnding = ".eml";
    if (name.size() <= kEnding.size() || name.front() == '.') {
        return false;
    }
    for (size_t i = 0; i < kEnding.size(); ++i) {
        const char c = name[name.size() - kEnding.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kEnding[i]) {
            return false;
        }
    }
    return true;
}

// A Maildir: the messages of its new/ and cur/, and the .eml files saved beside them, all by name.
bool ReadMaildir(const std::string& path, BlockSink& sink) {
    std::vector<Listed> files;
    std::vector<platform::FolderEntry> own;
    std::string why;
    if (platform::ListFolder(path, own, why)) {
        for (const platform::FolderEntry& entry : own) {
            if (IsEmlName(entry.name)) {
                files.push_back({platform::JoinPath(path, entry.name), entry.regular});
            }
        }
    }
    for (const char* sub : {"new", "cur"}) {
        const std::string folder = platform::JoinPath(path, sub);
        const platform::FileKind kind = platform::KindOf(folder, why);
        if (kind == platform::FileKind::Missing) {
            continue;
        }
        if (kind != platform::FileKind::Folder) {
            sink.Skipped(
                folder, SkipReason::Unreadable,
                kind == platform::FileKind::Unreadable ? "cannot be read: " + why : std::string("not a folder"));
            continue;
        }
        std::vector<platform::FolderEntry> entries;
        if (!platform::ListFolder(folder, entries, why)) {
            sink.Skipped(folder, SkipReason::Unreadable, "cannot be read: " + why);
        }
        for (const platform::FolderEntry& entry : entries) {
            if (!entry.name.empty() && entry.name.front() != '.') {
                files.push_back({platform::JoinPath(folder, entry.name), entry.regular});
            }
        }
    }
    return ReadListedFiles(files, sink);
}

// A folder that is not a Maildir: its .eml files, by name, as the mail client saves messages;
// nothing else in it is mail, and its subfolders are not entered.
bool ReadEmlFolder(const std::string& path, BlockSink& sink) {
    std::vector<platform::FolderEntry> entries;
    std::string why;
    if (!platform::ListFolder(path, entries, why)) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be read: " + why);
        return true;
    }
    std::vector<Listed> files;
    for (const platform::FolderEntry& entry : entries) {
        if (IsEmlName(entry.name)) {
            files.push_back({platform::JoinPath(path, entry.name), entry.regular});
        }
    }
    if (files.empty()) {
        sink.Skipped(path, SkipReason::NotMail, "a folder with neither .eml files nor cur/ or new/ in it");
        return true;
    }
    return ReadListedFiles(files, sink);
}

}  // namespace

void InitializeMail() {
    static const bool initialized = [] {
        g_mime_init();
        // Header text in 8 bits with no charset named: UTF-8 when it is valid UTF-8, else the mail
        // client's own code page, with Latin-1 last (it takes any byte). Named here, so that no
        // system's locale chooses.
        const char* fallback[] = {"UTF-8", "windows-1252", "iso-8859-1", nullptr};
        g_mime_parser_options_set_fallback_charsets(g_mime_parser_options_get_default(), fallback);
        return true;
    }();
    (void)initialized;
}

bool ReadPathBlocks(const std::string& path, BlockSink& sink) {
    std::string why;
    switch (platform::KindOf(path, why)) {
        case platform::FileKind::Missing:
            sink.Skipped(path, SkipReason::Missing, "no such file or folder");
            return true;
        case platform::FileKind::Unreadable:
            sink.Skipped(path, SkipReason::Unreadable, "cannot be read: " + why);
            return true;
        case platform::FileKind::Folder: {
            std::string ignored;
            const platform::FileKind cur = platform::KindOf(platform::JoinPath(path, "cur"), ignored);
            const platform::FileKind fresh = platform::KindOf(platform::JoinPath(path, "new"), ignored);
            // Neither can be looked at when the folder itself cannot be read: it is read as a folder
            // of .eml files then, which says so once, of itself.
            std::vector<platform::FolderEntry> entries;
            const bool unseen = cur == platform::FileKind::Unreadable && fresh == platform::FileKind::Unreadable &&
                                !platform::ListFolder(path, entries, ignored);
            const bool maildir =
                !unseen && (cur != platform::FileKind::Missing || fresh != platform::FileKind::Missing);
            return maildir ? ReadMaildir(path, sink) : ReadEmlFolder(path, sink);
        }
        case platform::FileKind::Pipe: {
            // Named on the command line, a pipe is read as it comes, as a shell's <(...) is.
            const int fd = platform::OpenForReading(path, why, true);
            if (fd < 0) {
                sink.Skipped(path, SkipReason::Unreadable, "cannot be opened: " + why);
                return true;
            }
            const bool more = ReadStreamBlocks(fd, path, sink);
            ::close(fd);
            return more;
        }
        case platform::FileKind::Other:
            sink.Skipped(path, SkipReason::NotMail, "a device or socket, not mail");
            return true;
        case platform::FileKind::File:
            break;
    }
    return ReadMessageFile(path, sink);
}

bool ComesAsWritten(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode);
}

bool ComesAsWritten(const std::string& path) {
    std::string why;
    return platform::KindOf(path, why) == platform::FileKind::Pipe;
}

bool ReadMail(const std::string& path, MailSink& sink) {
    return ReadIntoSink(sink, !ComesAsWritten(path), [&](BlockSink& blocks) { return ReadPathBlocks(path, blocks); });
}

}  // namespace tarvisk::mail
