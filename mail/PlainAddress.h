// From values of the common shapes, shown without GMime's address list and its objects.
#pragma once

#include <string>
#include <string_view>

namespace tarvisk::mail {

// The common shapes of a raw From value, "Name <addr>", "\"Quoted Name\" <addr>", "<addr>" and
// "addr", on a single line in printable ASCII with no encoded word, with a dot-atom address whose
// domain has two or more letter-digit-hyphen labels, none of them "xn--": appends the address to
// shown as GMime's address list shows it (after ", " unless first, which it clears) and answers
// true; leaves shown as it is and answers false for any other value, which GMime must read. The
// mail tests hold the two to the same text.
bool AppendPlainAddress(std::string_view raw, std::string& shown, bool& first);

}  // namespace tarvisk::mail
