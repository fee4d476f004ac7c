// A read-only copy of bytes that the plug-in keeps between calls and reads whole on every call.
// On Linux a copy of a megabyte or more is placed on 2 MiB pages where the system allows them, so
// that streaming through it does not miss the address translation cache on every 4 KiB page;
// elsewhere, and when the system has no such pages to give, it is ordinary memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace tarvisk::platform {

class LargeBlock {
  public:
    LargeBlock() = default;
    // Copies bytes; raises std::bad_alloc when there is no memory for them.
    explicit LargeBlock(std::string_view bytes);
    LargeBlock(LargeBlock&& other) noexcept { Swap(other); }
    LargeBlock& operator=(LargeBlock&& other) noexcept {
        LargeBlock gone(std::move(other));
        Swap(gone);
        return *this;
    }
    ~LargeBlock();

    std::string_view View() const { return {data_, size_}; }

  private:
    void Swap(LargeBlock& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(mapped_, other.mapped_);
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // the length of the mapping that data_ starts, when it was mapped
};

}  // namespace tarvisk::platform
