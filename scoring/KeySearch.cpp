#include "scoring/KeySearch.h"

#include <numeric>
#include <span>
#include <string_view>

namespace tarvisk {

namespace {

size_t CommonLength(std::string_view a, std::string_view b) {
    const size_t most = std::min(a.size(), b.size());
    size_t n = 0;
    while (n < most && a[n] == b[n]) {
        ++n;
    }
    return n;
}

// Keys one after the other in bytes, as KeySearch::Build takes them.
struct Keys {
    std::string_view bytes;
    std::span<const uint32_t> ends;

    std::string_view At(uint32_t key) const {
        const uint32_t begin = key == 0 ? 0 : ends[key - 1];
        return bytes.substr(begin, ends[key] - begin);
    }
};

// Sorts the keys of order[0, n), which share their first depth bytes, by their bytes as unsigned,
// a shorter key before the longer ones it begins: a three-way radix quicksort, which looks at each
// byte of the keys' distinguishing starts about once.
void SortKeys(const Keys& keys, uint32_t* order, size_t n, size_t depth) {
    // The byte at depth, or -1 past a key's end.
    const auto byteAt = [&keys, &depth](uint32_t key) {
        const std::string_view k = keys.At(key);
        return depth < k.size() ? static_cast<int>(static_cast<uint8_t>(k[depth])) : -1;
    };
    while (n > 1) {
        if (n < 16) {
            for (size_t i = 1; i < n; ++i) {
                for (size_t j = i; j > 0 && keys.At(order[j]).substr(depth) < keys.At(order[j - 1]).substr(depth);
                     --j) {
                    std::swap(order[j], order[j - 1]);
                }
            }
            return;
        }
        // The middle of three for pivot, then [0, lt) below it, [lt, gt) equal, [gt, n) above.
        const int a = byteAt(order[0]);
        const int b = byteAt(order[n / 2]);
        const int c = byteAt(order[n - 1]);
        const int pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        size_t lt = 0;
        size_t gt = n;
        for (size_t i = 0; i < gt;) {
            const int byte = byteAt(order[i]);
            if (byte < pivot) {
                std::swap(order[lt++], order[i++]);
            } else if (byte > pivot) {
                std::swap(order[i], order[--gt]);
            } else {
                ++i;
            }
        }
        SortKeys(keys, order, lt, depth);
        SortKeys(keys, order + gt, n - gt, depth);
        if (pivot < 0) {
            return;  // the equal ones end here: they are the same key
        }
        order += lt;
        n = gt - lt;
        ++depth;
    }
}

}  // namespace

std::vector<uint32_t> KeySearch::Build(std::string bytes, std::vector<uint32_t> ends, size_t mostStates) {
    const Keys keys{bytes, ends};
    const size_t count = ends.size();
    // Sorted, keys that share a start stand together, and so do keys equal once cut; the bytes
    // compare as unsigned, as the edges are ordered.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    SortKeys(keys, order.data(), count, 0);

    // The trie's states for keys cut to cut: the root and, for each key, its prefixes that the key
    // before it does not have.
    const auto cutKey = [&keys](uint32_t key, size_t cut) { return keys.At(key).substr(0, cut); };
    const auto statesFor = [&](size_t cut) {
        size_t states = 1;
        std::string_view before;
        for (const uint32_t key : order) {
            const std::string_view now = cutKey(key, cut);
            states += now.size() - CommonLength(before, now);
            before = now;
        }
        return states;
    };
    size_t longest = 0;
    for (const uint32_t key : order) {
        longest = std::max(longest, keys.At(key).size());
    }
    cut_ = SIZE_MAX;
    size_t states = statesFor(cut_);
    if (states > mostStates) {
        // The states grow with the cut: the longest cut within the bound, one byte at the least.
        size_t within = 1;
        size_t beyond = longest;
        while (beyond - within > 1) {
            const size_t middle = within + (beyond - within) / 2;
            (statesFor(middle) <= mostStates ? within : beyond) = middle;
        }
        cut_ = within;
        states = statesFor(cut_);
        longest = cut_;
    }
    // What each key has in common with the key before it, cut.
    std::vector<uint32_t> common(count, 0);
    for (size_t i = 1; i < count; ++i) {
        common[i] = static_cast<uint32_t>(CommonLength(cutKey(order[i - 1], cut_), cutKey(order[i], cut_)));
    }

    // The trie a depth at a time, over the sorted keys: a key that is as long as the depth and has
    // less in common with the key before it begins a new state there, whose parent is the state
    // that the key's start one byte shorter began. States so come breadth first, the children of
    // each in the order of their bytes, and the keys' numbers, given where they end, too.
    label_.assign(states, 0);
    firstChild_.assign(states + 1, 0);
    ends_.assign(states / 64 + 1, 0);
    std::vector<uint32_t> numbers(count);
    uint32_t next = 1;
    uint32_t ended = 0;
    uint32_t levelBegin = 0;  // the first state one byte up
    for (size_t depth = 1; depth <= longest; ++depth) {
        const uint32_t begun = next;
        uint32_t parent = depth == 1 ? 0 : levelBegin - 1;
        for (size_t i = 0; i < count; ++i) {
            const std::string_view key = cutKey(order[i], cut_);
            if (depth > 1 && key.size() >= depth - 1 && common[i] < depth - 1) {
                ++parent;
            }
            if (key.size() < depth) {
                continue;
            }
            const bool begins = common[i] < depth;
            if (begins) {
                label_[next] = static_cast<uint8_t>(key[depth - 1]);
                ++firstChild_[parent + 1];
            }
            if (key.size() == depth) {
                if (begins) {
                    SetBit(ends_, next);
                    ++ended;
                }
                numbers[order[i]] = ended - 1;  // a key equal to the one before shares its number
            }
            next += begins ? 1u : 0u;
        }
        levelBegin = begun;
    }
    keyCount_ = ended;
    std::vector<uint32_t>().swap(common);
    std::vector<uint32_t>().swap(order);
    std::string().swap(bytes);
    std::vector<uint32_t>().swap(ends);
    firstChild_[0] = 1;
    for (size_t s = 0; s < states; ++s) {
        firstChild_[s + 1] += firstChild_[s];
    }
    endsBefore_.assign(ends_.size(), 0);
    for (size_t w = 1; w < ends_.size(); ++w) {
        endsBefore_[w] = endsBefore_[w - 1] + static_cast<uint32_t>(std::popcount(ends_[w - 1]));
    }

    // Failure links in state order, which is breadth first: a state's link is the longest proper
    // suffix of its key that is also a state, found from its parent's link.
    fail_.assign(states, 0);
    reports_.assign(ends_.size(), 0);
    rootNext_.fill(0);
    for (uint32_t child = firstChild_[0]; child < firstChild_[1]; ++child) {
        rootNext_[label_[child]] = child;
        if (Ends(child)) {
            SetBit(reports_, child);
        }
    }
    for (uint32_t parent = 1; parent < states; ++parent) {
        for (uint32_t child = firstChild_[parent]; child < firstChild_[parent + 1]; ++child) {
            fail_[child] = Step(fail_[parent], label_[child]);
            if (Ends(child) || Reports(fail_[child])) {
                SetBit(reports_, child);
            }
        }
    }
    MakeTable();
    return numbers;
}

const char* KeySearch::NextEndInTable(const char* begin, const char* end, uint32_t& row) const {
    // A loop of its own keeps everything it needs in registers.
    const uint16_t* const table = table_.data();
    const uint8_t* const classOf = classOf_.data();
    const size_t firstReportingRow = firstReportingRow_;
    size_t at = row;
    for (; begin != end; ++begin) {
        at = table[at + classOf[static_cast<unsigned char>(*begin)]];
        if (at >= firstReportingRow) {
            break;
        }
    }
    row = static_cast<uint32_t>(at);
    return begin;
}

void KeySearch::MakeTable() {
    if (keyCount_ == 0) {
        return;
    }
    // Only bytes on trie edges tell states apart: any other byte leads every state to the root.
    std::array<bool, 256> used{};
    for (size_t s = 1; s < label_.size(); ++s) {
        used[label_[s]] = true;
    }
    uint32_t classes = 1;
    for (size_t b = 0; b < used.size(); ++b) {
        if (used[b]) {
            if (classes == 256) {
                classOf_.fill(0);
                return;  // every byte is used; such automata are large anyway
            }
            classOf_[b] = static_cast<uint8_t>(classes++);
        }
    }
    const size_t states = label_.size();
    if (states * classes > mostTableEntries_ || states * classes > size_t{UINT16_MAX} + 1) {
        classOf_.fill(0);
        return;
    }
    // Rows: the root first, then the other states that report nothing, then those that report.
    std::vector<uint32_t> rowOf(states);
    uint32_t next = 0;
    for (int reporting = 0; reporting < 2; ++reporting) {
        if (reporting == 1) {
            firstReportingRow_ = next;
        }
        for (uint32_t s = 0; s < states; ++s) {
            if (Reports(s) == (reporting == 1)) {
                rowOf[s] = next;
                next += classes;
                if (reporting == 1) {
                    nodeOfRow_.push_back(s);
                }
            }
        }
    }
    classes_ = classes;
    // A state goes where its failure link goes, except along its own edges; every byte off the
    // root's edges leads back to it. States come breadth first, so a link's row is filled first.
    table_.assign(states * classes, 0);
    for (uint32_t s = 0; s < states; ++s) {
        uint16_t* const row = table_.data() + rowOf[s];
        if (s != 0) {
            std::copy_n(table_.data() + rowOf[fail_[s]], classes, row);
        }
        for (uint32_t child = firstChild_[s]; child < firstChild_[s + 1]; ++child) {
            row[classOf_[label_[child]]] = static_cast<uint16_t>(rowOf[child]);
        }
    }
}

}  // namespace tarvisk
