// The library's face to the mail client: the nine exports, the copying of fixed texts into the
// client's buffers, and the fetching of message fields through the client's callback. The scoring
// itself lives in uCheck. No export lets an exception reach the client, and nothing here runs when
// the library is loaded or unloaded.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "generated/TarviskVersion.h"
#include "plugin/TarviskExports.h"
#include "scoring/SmallText.h"
#include "scoring/uCheck.h"
#include "scoring/uCheckings.h"

namespace tarvisk {

namespace {

constexpr std::string_view PluginName{"Quorvantis Anti-Spam plug-in"};
constexpr std::string_view PluginVersion{TARVISK_PLUGIN_VERSION_TEXT};

// The one buffer that both field fetches of a scoring call share. It grows to exactly the size a
// field needs, never shrinks, holds raw bytes, and is freed when the call ends on any path.
class FetchBuffer {
  public:
    FetchBuffer() = default;
    ~FetchBuffer() { std::free(data_); }
    FetchBuffer(const FetchBuffer&) = delete;
    FetchBuffer& operator=(const FetchBuffer&) = delete;

    // Grows to size bytes when it holds fewer; false, with the old block and capacity kept, when
    // memory cannot be had.
    bool Reserve(int32_t size) {
        if (size <= capacity_) {
            return true;
        }
        void* grown = std::realloc(data_, static_cast<size_t>(size));
        if (grown == nullptr) {
            return false;
        }
        data_ = static_cast<char*>(grown);
        capacity_ = size;
        return true;
    }

    char* Data() const { return data_; }
    int32_t Capacity() const { return capacity_; }

  private:
    char* data_ = nullptr;
    int32_t capacity_ = 0;
};

// What a field fetch works on: the message and callback of the current scoring call, and its buffer.
struct ScoringCall {
    TBP_MessageHandle message;
    MessageFieldCallback callback;
    FetchBuffer buffer;
};

// Copies as much of text as fits into buffer, with no terminating zero, and answers the bytes
// copied; a null buffer or a negative size asks for the text's length instead.
int32_t CopyOutString(std::string_view text, char* buffer, int32_t size) {
    try {
        const auto length = static_cast<int32_t>(text.size());
        if (buffer == nullptr || size < 0) {
            return length;
        }
        const int32_t n = size < length ? size : length;
        if (n > 0) {
            std::memcpy(buffer, text.data(), static_cast<size_t>(n));
        }
        return n;
    } catch (...) {
        return 0;
    }
}

// One message field through the client's callback: a size query, then a fetch of the whole buffer.
// Any failure gives the empty text, and scoring goes on with it. The text is the buffer's until the
// next fetch.
std::string_view FetchMessageField(ScoringCall& call, int32_t fieldId) {
    try {
        if (call.callback == nullptr) {
            return {};
        }
        const int32_t needed = call.callback(call.message, fieldId, nullptr, 0);
        if (needed <= 0 || !call.buffer.Reserve(needed)) {
            return {};
        }
        int32_t got = call.callback(call.message, fieldId, call.buffer.Data(), call.buffer.Capacity());
        if (got <= 0) {
            return {};
        }
        // A client that claims more than it was given room for gets the whole buffer, never a byte
        // beyond it.
        if (got > call.buffer.Capacity()) {
            got = call.buffer.Capacity();
        }
        return {call.buffer.Data(), static_cast<size_t>(got)};
    } catch (...) {
        return {};
    }
}

// The rule files beside the executable, which does not move while the process runs: one look-up
// of its folder serves every call.
const RuleSource& HostRules() {
    static const RuleSource rules = RuleSource::InFolder(HostFolder());
    return rules;
}

}  // namespace

}  // namespace tarvisk

using namespace tarvisk;

TBP_API int32_t TBP_CALL TBP_GetSpamScore(TBP_MessageHandle message, MessageFieldCallback callback) {
    int32_t result = 0;
    try {
        ScoringCall call{message, callback, {}};
        // The sender's fetch reuses the buffer, so the subject is kept apart from it; the sender is
        // the last fetch, and stays in the buffer until the call ends.
        SmallText<256> subject;
        try {
            subject.Append(FetchMessageField(call, SubjectFieldId));
        } catch (...) {
            // Like any failed fetch, the empty text.
        }
        const RuleSource& rules = HostRules();
        const int32_t score =
            ScoreMessage(
                subject.View(), [&call] { return FetchMessageField(call, SenderFieldId); }, rules, rules)
                .total;
        result = score;
    } catch (...) {
        result = 0;
    }
    return result;
}

TBP_API int32_t TBP_CALL TBP_NeedCOM(void) {
    return 0;
}

TBP_API int32_t TBP_CALL TBP_Setup(void) {
    return 0;
}

TBP_API void TBP_CALL TBP_Initialize(void) {}

TBP_API void TBP_CALL TBP_Finalize(void) {}

TBP_API int32_t TBP_CALL TBP_GetName(char* buffer, int32_t size) {
    return CopyOutString(PluginName, buffer, size);
}

TBP_API int32_t TBP_CALL TBP_GetVersion(char* buffer, int32_t size) {
    return CopyOutString(PluginVersion, buffer, size);
}

TBP_API int32_t TBP_CALL TBP_GetStatus(void) {
    return 0;
}

TBP_API int32_t TBP_CALL TBP_NeedConfig(void) {
    return 0;
}
