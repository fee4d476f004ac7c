#include "host/PluginClient.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/Host.h"

namespace tarvisk::host {

namespace {

// The client's handle table. The plug-in hands the callback nothing but the 32-bit handle, which
// cannot hold a pointer here, so a message being scored is lent a slot and its handle is the slot's
// number plus one; the slot is given back when the call returns. Handles that name no lent slot get
// empty fields.
class HandleTable {
  public:
    static HandleTable& Instance() {
        static HandleTable table;
        return table;
    }

    uint32_t Lend(const mail::MailMessage& message) {
        const auto free = std::find(slots_.begin(), slots_.end(), nullptr);
        if (free != slots_.end()) {
            *free = &message;
            return static_cast<uint32_t>(free - slots_.begin()) + 1;
        }
        slots_.push_back(&message);
        return static_cast<uint32_t>(slots_.size());
    }

    void GiveBack(uint32_t handle) { slots_[handle - 1] = nullptr; }

    const mail::MailMessage* Find(uint32_t handle) const {
        return handle == 0 || handle > slots_.size() ? nullptr : slots_[handle - 1];
    }

  private:
    std::vector<const mail::MailMessage*> slots_;
};

// A message's handle for the length of one scoring call.
class LentHandle {
  public:
    explicit LentHandle(const mail::MailMessage& message) : handle_(HandleTable::Instance().Lend(message)) {}
    ~LentHandle() { HandleTable::Instance().GiveBack(handle_); }
    LentHandle(const LentHandle&) = delete;
    LentHandle& operator=(const LentHandle&) = delete;
    uint32_t Value() const { return handle_; }

  private:
    uint32_t handle_;
};

int32_t TBP_CALL ServeField(TBP_MessageHandle handle, int32_t fieldId, char* buffer, int32_t size) {
    const mail::MailMessage* message = HandleTable::Instance().Find(handle);
    if (message == nullptr) {
        return 0;
    }
    const std::string* text = fieldId == SubjectFieldId  ? &message->subject
                              : fieldId == SenderFieldId ? &message->sender
                                                         : nullptr;
    if (text == nullptr) {
        return 0;
    }
    const auto length = static_cast<int32_t>(std::min<size_t>(text->size(), INT32_MAX));
    if (buffer == nullptr) {
        return length;
    }
    const int32_t n = std::max(0, std::min(size, length));
    std::memcpy(buffer, text->data(), static_cast<size_t>(n));
    return n;
}

}  // namespace

std::string DefaultPluginPath() {
    return platform::ProgramFolder() + "Tarvisk.TBP";
}

PluginClient::PluginClient(const std::string& path)
    : path_(path.empty() ? DefaultPluginPath() : path), library_(path_) {}

std::string PluginClient::Banner() const {
    return library_.Name() + " " + library_.Version() + " (" + path_ + ")";
}

int32_t PluginClient::Score(const mail::MailMessage& message) const {
    const LentHandle handle(message);
    return library_.GetSpamScore(handle.Value(), ServeField);
}

}  // namespace tarvisk::host
