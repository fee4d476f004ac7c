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

#include "toolbox/Cp1252.h"

namespace tarvisk::host {

using toolbox::ToWindows1252;

namespace {

namespace fs = std::filesystem;

// Drops a GObject reference on every way out.
template <class T>
class Ref {
  public:
    explicit Ref(T* object) : object_(object) {}
    ~Ref() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_;
};

// One address as the client shows it: the decoded display name and the address in angle
// brackets, or the bare address when there is no name.
std::string ShowAddress(InternetAddress* address) {
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
        const char* name = internet_address_get_name(address);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const std::string bare = addr != nullptr ? addr : "";
        if (name == nullptr || *name == '\0') {
            return bare;
        }
        return std::string(name) + " <" + bare + ">";
    }
    char* text = internet_address_to_string(address, nullptr, FALSE);
    std::string shown = text != nullptr ? text : "";
    g_free(text);
    return shown;
}

std::string ShowSender(GMimeMessage* message) {
    InternetAddressList* from = g_mime_message_get_from(message);
    std::string shown;
    const int count = from != nullptr ? internet_address_list_length(from) : 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            shown += ", ";
        }
        shown += ShowAddress(internet_address_list_get_address(from, i));
    }
    return shown;
}

// A message is worth scoring when GMime found at least one header in it.
bool FromGMime(GMimeMessage* message, MailMessage& out) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    if (headers == nullptr || g_mime_header_list_get_count(headers) == 0) {
        return false;
    }
    const char* subject = g_mime_message_get_subject(message);
    out.subject = ToWindows1252(subject != nullptr ? subject : "");
    out.sender = ToWindows1252(ShowSender(message));
    GDateTime* date = g_mime_message_get_date(message);
    out.date = date != nullptr ? g_date_time_to_unix(date) : 0;
    return true;
}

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

bool ReadMaildir(const std::string& path, MailSink& sink) {
    std::vector<std::string> files;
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
                files.push_back(it->path().string());
            }
        }
        if (error) {
            sink.Skipped(folder.string(), SkipReason::Unreadable, "cannot be read: " + error.message());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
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
        return true;
    }();
    (void)initialized;
}

bool ParseMessage(std::string_view bytes, MailMessage& message) {
    // GMime keeps a pointer into the bytes while it parses, and writes nothing to them.
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    Ref<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    return parsed && FromGMime(parsed.get(), message);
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
