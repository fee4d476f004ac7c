// A text built in place while it is short and on the heap only beyond that, for the texts a scoring
// call makes for itself (log lines, upper-cased fields): they are nearly always short, and a heap
// block for each costs more than the scoring of a small rule file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvisk {

template <size_t InPlace>
class SmallText {
  public:
    SmallText() = default;
    SmallText(const SmallText&) = delete;
    SmallText& operator=(const SmallText&) = delete;

    // Adds bytes at the end; a text that outgrows the place in the object moves to the heap whole.
    SmallText& Append(std::string_view bytes) {
        if (!onHeap_ && size_ + bytes.size() <= InPlace) {
            if (!bytes.empty()) {
                std::memcpy(inPlace_ + size_, bytes.data(), bytes.size());
            }
            size_ += bytes.size();
            return *this;
        }
        if (!onHeap_) {
            heap_.reserve(size_ + bytes.size());
            heap_.assign(inPlace_, size_);
            onHeap_ = true;
        }
        heap_.append(bytes);
        size_ = heap_.size();
        return *this;
    }

    char* Data() { return onHeap_ ? heap_.data() : inPlace_; }
    size_t Size() const { return size_; }
    std::string_view View() const { return {onHeap_ ? heap_.data() : inPlace_, size_}; }

  private:
    char inPlace_[InPlace];  // only its first size_ bytes are ever read
    size_t size_ = 0;
    bool onHeap_ = false;
    std::string heap_;
};

}  // namespace tarvisk
