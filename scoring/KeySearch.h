// Which of many keys occur in a text, found in one pass over the text (an Aho-Corasick automaton),
// so that a message is matched against thousands of rule patterns at the cost of its own length.
// A small automaton is walked through a full transition table, one load a byte; a large one through
// its trie edges and failure links.
//
// The automaton is lean, since the plug-in keeps one for every rule file it reads: its states are
// numbered breadth first, so a state's children are consecutive states and a state costs its
// edge's byte, where its children begin and its failure link, 9 bytes and two bits. A caller may
// bound the states: the keys are then cut to the longest length that keeps within the bound, and a
// key is found wherever its cut form occurs.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk {

class KeySearch {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Automata of up to this many states times byte classes are walked through a full table.
    static constexpr size_t kMostTableEntries = 64 * 1024;

    explicit KeySearch(size_t mostTableEntries = kMostTableEntries) : mostTableEntries_(mostTableEntries) {}

    // Builds the search of keys, once only: key i is bytes[ends[i - 1], ends[i]) (the first from
    // 0), none empty, and they go once the trie is made. When the automaton of the whole keys would
    // have more than mostStates states, every key is cut to the longest length that keeps within
    // them (one byte at the least). Answers each key's number: keys equal once cut share one, and
    // the numbers run from 0 to KeyCount() - 1.
    std::vector<uint32_t> Build(std::string bytes, std::vector<uint32_t> ends, size_t mostStates = SIZE_MAX);

    size_t KeyCount() const { return keyCount_; }
    // The length that keys were cut to; SIZE_MAX when none was cut.
    size_t CutLength() const { return cut_; }
    size_t StateCount() const { return label_.size(); }
    // Whether Build made the full transition table.
    bool HasTable() const { return !table_.empty(); }

    // Calls found(number) for every key that occurs in text, once for each place where it ends,
    // there the longest first.
    template <class Found>
    void FindIn(std::string_view text, Found found) const {
        if (keyCount_ == 0) {
            return;
        }
        if (HasTable()) {
            FindInTable(text, found);
            return;
        }
        uint32_t state = 0;
        for (char c : text) {
            state = Step(state, static_cast<uint8_t>(c));
            if (Reports(state)) {
                ReportFrom(state, found);
            }
        }
    }

  private:
    template <class Found>
    void FindInTable(std::string_view text, Found found) const {
        uint32_t row = 0;
        const char* const end = text.data() + text.size();
        for (const char* at = NextEndInTable(text.data(), end, row); at != end; at = NextEndInTable(at + 1, end, row)) {
            ReportFrom(nodeOfRow_[(row - firstReportingRow_) / classes_], found);
        }
    }

    // The keys that end at state, which reports: its own, then those down its failure links.
    template <class Found>
    void ReportFrom(uint32_t state, Found found) const {
        for (; Reports(state); state = fail_[state]) {
            if (Ends(state)) {
                found(KeyOf(state));
            }
        }
    }

    // Walks the table from row over the bytes from begin, and stops at the first byte after which a
    // key ends, with row the state after it; end when no key ends before it.
    const char* NextEndInTable(const char* begin, const char* end, uint32_t& row) const;

    // Builds the full table when it is small enough.
    void MakeTable();

    static bool Bit(const std::vector<uint64_t>& bits, uint32_t at) { return ((bits[at / 64] >> (at % 64)) & 1) != 0; }
    static void SetBit(std::vector<uint64_t>& bits, uint32_t at) { bits[at / 64] |= uint64_t{1} << (at % 64); }
    // Whether a key ends at state itself; whether one ends there or down its failure links.
    bool Ends(uint32_t state) const { return Bit(ends_, state); }
    bool Reports(uint32_t state) const { return Bit(reports_, state); }
    // The number of the key that ends at state: the states that end keys, counted breadth first.
    uint32_t KeyOf(uint32_t state) const {
        const uint64_t below = ends_[state / 64] & ((uint64_t{1} << (state % 64)) - 1);
        return endsBefore_[state / 64] + static_cast<uint32_t>(std::popcount(below));
    }

    // The state after byte in state, following failure links where the trie has no edge.
    uint32_t Step(uint32_t state, uint8_t byte) const {
        for (;;) {
            if (state == 0) {
                return rootNext_[byte];
            }
            const uint32_t child = Child(state, byte);
            if (child != kNone) {
                return child;
            }
            state = fail_[state];
        }
    }

    // The trie child of state for byte; kNone when there is none. Most states below the first bytes
    // of the keys have one child or a few, which a scan finds sooner than a binary search.
    uint32_t Child(uint32_t state, uint8_t byte) const {
        const uint8_t* const labels = label_.data();
        const uint32_t begin = firstChild_[state];
        const uint32_t end = firstChild_[state + 1];
        if (end - begin > kScannedEdges) {
            const uint8_t* at = std::lower_bound(labels + begin, labels + end, byte);
            return at != labels + end && *at == byte ? static_cast<uint32_t>(at - labels) : kNone;
        }
        for (uint32_t at = begin; at != end; ++at) {
            if (labels[at] == byte) {
                return at;
            }
        }
        return kNone;
    }
    static constexpr uint32_t kScannedEdges = 8;

    // State s's children are the states firstChild_[s] to firstChild_[s + 1] - 1, in the order of
    // their edges' bytes, label_[c] being the byte of the edge into c.
    std::vector<uint8_t> label_;
    std::vector<uint32_t> firstChild_;
    std::vector<uint32_t> fail_;
    std::vector<uint64_t> ends_;        // a bit a state: a key ends there
    std::vector<uint64_t> reports_;     // a bit a state: a key ends there or down its failure links
    std::vector<uint32_t> endsBefore_;  // the bits of ends_ set in the words before each word
    std::array<uint32_t, 256> rootNext_{};
    size_t keyCount_ = 0;
    size_t cut_ = SIZE_MAX;

    // The full table, when made: bytes that no key holds share class 0, the others have a class
    // each. A state is numbered by its row's offset in table_, whose entries are the next state's;
    // the states that report come last, from firstReportingRow_ on, and nodeOfRow_ gives their
    // trie states in that order.
    size_t mostTableEntries_;
    std::array<uint8_t, 256> classOf_{};
    uint32_t classes_ = 0;
    std::vector<uint16_t> table_;
    uint32_t firstReportingRow_ = 0;
    std::vector<uint32_t> nodeOfRow_;
};

}  // namespace tarvisk
