#include "host/MailReader.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "host/Cp1252.h"

namespace tarvisk::host {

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
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path + ": " + std::generic_category().message(errno));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

void AddMessage(const std::string& origin, const std::string& bytes, MailReading& reading) {
    MailMessage message;
    message.origin = origin;
    if (ParseMessage(bytes, message)) {
        reading.messages.push_back(std::move(message));
    } else {
        reading.skipped.push_back(origin + ": not a mail message");
    }
}

void ReadMbox(const std::string& path, const std::string& bytes, MailReading& reading) {
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MBOX);
    for (int number = 1; !g_mime_parser_eos(parser.get()); ++number) {
        Ref<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
        MailMessage message;
        message.origin = path + " #" + std::to_string(number);
        if (parsed && FromGMime(parsed.get(), message)) {
            reading.messages.push_back(std::move(message));
        } else {
            reading.skipped.push_back(message.origin + ": not a mail message");
            if (!parsed) {
                break;  // the parser cannot find the next message after this
            }
        }
    }
}

void ReadMaildir(const std::string& path, MailReading& reading) {
    std::vector<std::string> files;
    for (const char* sub : {"new", "cur"}) {
        const fs::path folder = fs::path(path) / sub;
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            continue;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        AddMessage(file, ReadFile(file), reading);
    }
}

}  // namespace

void InitializeMail() {
    static const bool initialized = [] {
        g_mime_init();
        return true;
    }();
    (void)initialized;
}

bool ParseMessage(const std::string& bytes, MailMessage& message) {
    Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    Ref<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    return parsed && FromGMime(parsed.get(), message);
}

void ReadMail(const std::string& path, MailReading& reading) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        throw std::runtime_error("no such file or folder: " + path);
    }
    if (fs::is_directory(status)) {
        if (!fs::is_directory(fs::path(path) / "cur") && !fs::is_directory(fs::path(path) / "new")) {
            throw std::runtime_error(path + " is a folder but not a Maildir (no cur/ or new/ in it)");
        }
        ReadMaildir(path, reading);
        return;
    }
    const std::string bytes = ReadFile(path);
    if (bytes.starts_with("From ")) {
        ReadMbox(path, bytes, reading);
    } else {
        AddMessage(path, bytes, reading);
    }
}

}  // namespace tarvisk::host
