// Places found in a header block and remembered, for the scans of its encoded words.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvisk::mail {

// Places found in one text and remembered, so that scanning all the words of a long text stays
// linear however many of them there are: each find is done again only when asked from past the
// place it found, and places are asked for from left to right.
class TextFinds {
  public:
    explicit TextFinds(std::string_view text) : text_(text) {}

    // The first "?=" at or after at.
    size_t Close(size_t at) {
        return Next(close_, at, [this](size_t from) { return text_.find("?=", from); });
    }
    // The first blank, line end or zero at or after at.
    size_t Break(size_t at) {
        return Next(break_, at,
                    [this](size_t from) { return text_.find_first_of(std::string_view(" \t\r\n\0", 5), from); });
    }
    // The first place at or after at where the header ends: a line end that no blank follows, or a
    // zero; the text's size when there is none.
    size_t HeaderEnd(size_t at) {
        return Next(headerEnd_, at, [this](size_t from) {
            for (;;) {
                const size_t end = text_.find_first_of(std::string_view("\n\0", 2), from);
                if (end == std::string_view::npos || text_[end] == '\0' || end + 1 == text_.size() ||
                    (text_[end + 1] != ' ' && text_[end + 1] != '\t')) {
                    return end == std::string_view::npos ? text_.size() : end;
                }
                from = end + 1;
            }
        });
    }

  private:
    struct Found {
        size_t from = std::string_view::npos;  // where it was asked from; npos before the first
        size_t at = 0;
    };

    template <class Search>
    static size_t Next(Found& found, size_t at, Search search) {
        if (found.from == std::string_view::npos || at < found.from ||
            (found.at != std::string_view::npos && found.at < at)) {
            found.from = at;
            found.at = search(at);
        }
        return found.at;
    }

    std::string_view text_;
    Found close_;
    Found break_;
    Found headerEnd_;
};

}  // namespace tarvisk::mail
