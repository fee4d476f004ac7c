#include "learn/LearnCorpus.h"

#include <algorithm>

namespace tarvisk::learn {

size_t LearnCorpus::SpamCount() const {
    return static_cast<size_t>(std::count_if(mail.begin(), mail.end(), [](const LabelledMail& m) { return m.spam; }));
}

}  // namespace tarvisk::learn
