#include "host/MailReader.h"

#include <gmime/gmime.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tarvisk::host {

namespace {

namespace fs = std::filesystem;

std::string SystemWords(int error) {
    return std::generic_category().message(error);
}

// Opens path for reading without waiting on a FIFO, and reads it when it is a regular file;
// anything else is skipped. Answers false when the sink asked to stop.
bool ReadMessageFile(const std::string& path, MailSink& sink) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be opened: " + SystemWords(errno));
        return true;
    }
    struct stat status {};
    bool more = true;
    if (::fstat(fd, &status) != 0) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be read: " + SystemWords(errno));
    } else if (!S_ISREG(status.st_mode)) {
        sink.Skipped(path, SkipReason::NotMail, "not a regular file");
    } else {
        more = ReadMailStream(fd, path, sink);
    }
    ::close(fd);
    return more;
}

// A file of a Maildir's listing, and whether the listing says it is a regular file.
struct Listed {
    std::string path;
    bool regular;
};

bool ReadMaildir(const std::string& path, MailSink& sink) {
    std::vector<Listed> files;
    for (const char* sub : {"new", "cur"}) {
        const fs::path folder = fs::path(path) / sub;
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (status.type() == fs::file_type::not_found) {
            continue;
        }
        if (error || !fs::is_directory(status)) {
            sink.Skipped(folder.string(), SkipReason::Unreadable,
                         error ? "cannot be read: " + error.message() : std::string("not a folder"));
            continue;
        }
        fs::directory_iterator it(folder, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (!name.empty() && name.front() != '.') {
                // The folder's listing tells most files' kind without a look at each; a link or an
                // unknown kind is looked at below.
                std::error_code unknown;
                files.push_back({it->path().string(), it->is_regular_file(unknown) && !it->is_symlink(unknown)});
            }
        }
        if (error) {
            sink.Skipped(folder.string(), SkipReason::Unreadable, "cannot be read: " + error.message());
        }
    }
    std::sort(files.begin(), files.end(), [](const Listed& a, const Listed& b) { return a.path < b.path; });
    for (const auto& [file, regular] : files) {
        if (regular) {
            // ReadMessageFile still refuses what is no longer a regular file when it is opened.
            if (!ReadMessageFile(file, sink)) {
                return false;
            }
            continue;
        }
        std::error_code error;
        const fs::file_status status = fs::status(file, error);
        if (error) {
            sink.Skipped(file, SkipReason::Unreadable, "cannot be read: " + error.message());
        } else if (!fs::is_regular_file(status)) {
            sink.Skipped(file, SkipReason::NotMail, "not a regular file");
        } else if (!ReadMessageFile(file, sink)) {
            return false;
        }
    }
    return true;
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

std::string_view SkipReasonWords(SkipReason reason) {
    switch (reason) {
        case SkipReason::NotAMessage:
            return "not a mail message";
        case SkipReason::TooLarge:
            return "too large";
        case SkipReason::CutShort:
            return "cut short";
        case SkipReason::Unreadable:
            return "unreadable";
        case SkipReason::NotMail:
            return "not mail";
        case SkipReason::Missing:
            return "missing";
    }
    return "skipped";
}

bool ReadMail(const std::string& path, MailSink& sink) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        sink.Skipped(path, SkipReason::Missing, "no such file or folder");
        return true;
    }
    if (error) {
        sink.Skipped(path, SkipReason::Unreadable, "cannot be read: " + error.message());
        return true;
    }
    if (fs::is_directory(status)) {
        std::error_code ignored;
        if (!fs::exists(fs::path(path) / "cur", ignored) && !fs::exists(fs::path(path) / "new", ignored)) {
            sink.Skipped(path, SkipReason::NotMail, "a folder but not a Maildir (no cur/ or new/ in it)");
            return true;
        }
        return ReadMaildir(path, sink);
    }
    if (fs::is_fifo(status)) {
        // Named on the command line, a pipe is read as it comes, as a shell's <(...) is.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            sink.Skipped(path, SkipReason::Unreadable, "cannot be opened: " + SystemWords(errno));
            return true;
        }
        const bool more = ReadMailStream(fd, path, sink);
        ::close(fd);
        return more;
    }
    if (!fs::is_regular_file(status)) {
        sink.Skipped(path, SkipReason::NotMail, "a device or socket, not mail");
        return true;
    }
    return ReadMessageFile(path, sink);
}

}  // namespace tarvisk::host
