// Which of many keys occur in a text, found in one pass over the text (an Aho-Corasick automaton),
// so that a message is matched against thousands of rule patterns at the cost of its own length.
// A small automaton is walked through a full transition table, one load a byte; a large one through
// its trie edges and failure links, whose size follows the keys' bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvisk {

class KeySearch {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Automata of up to this many states times byte classes are walked through a full table.
    static constexpr size_t kMostTableEntries = 64 * 1024;

    explicit KeySearch(size_t mostTableEntries = kMostTableEntries);

    // Adds a non-empty key and answers its number; a key added before answers the same number.
    // Only before Finish.
    uint32_t Add(std::string_view key);

    // Makes the search ready; no key can be added after it.
    void Finish();

    size_t KeyCount() const { return keyCount_; }
    // Whether Finish made the full transition table.
    bool HasTable() const { return !table_.empty(); }

    // Calls found(number) for every key that occurs in text, once for each place where it ends.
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
            const auto byte = static_cast<unsigned char>(c);
            state = Step(state, byte);
            for (uint32_t at = report_[state]; at != kNone; at = output_[at]) {
                found(keyOf_[at]);
            }
        }
    }

  private:
    template <class Found>
    void FindInTable(std::string_view text, Found found) const {
        uint32_t row = 0;
        const char* const end = text.data() + text.size();
        for (const char* at = NextEndInTable(text.data(), end, row); at != end; at = NextEndInTable(at + 1, end, row)) {
            for (uint32_t node = report_[nodeOfRow_[(row - firstReportingRow_) / classes_]]; node != kNone;
                 node = output_[node]) {
                found(keyOf_[node]);
            }
        }
    }

    // Walks the table from row over the bytes from begin, and stops at the first byte after which a
    // key ends, with row the state after it; end when no key ends before it.
    const char* NextEndInTable(const char* begin, const char* end, uint32_t& row) const;

    // Builds the full table when it is small enough; breadthFirst lists the nodes below the root,
    // each after its failure link.
    void MakeTable(const std::vector<uint32_t>& breadthFirst);

    struct Edge {
        uint8_t byte;
        uint32_t child;
    };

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

    // The trie child of state for byte; kNone when there is none. Most nodes below the first bytes
    // of the keys have one edge or a few, which a scan finds sooner than a binary search.
    uint32_t Child(uint32_t state, uint8_t byte) const {
        const Edge* at = edges_.data() + edgeBegin_[state];
        const Edge* const end = edges_.data() + edgeBegin_[state + 1];
        if (end - at > kScannedEdges) {
            at = std::lower_bound(at, end, byte, [](const Edge& e, uint8_t b) { return e.byte < b; });
            return at != end && at->byte == byte ? at->child : kNone;
        }
        for (; at != end; ++at) {
            if (at->byte == byte) {
                return at->child;
            }
        }
        return kNone;
    }
    static constexpr ptrdiff_t kScannedEdges = 8;

    // While keys are added: every node's children as a list through their siblings.
    struct BuildNode {
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        uint8_t byte = 0;
    };
    std::vector<BuildNode> building_;

    // After Finish: each node's edges, sorted by byte, are edges_[edgeBegin_[n], edgeBegin_[n + 1]).
    std::vector<uint32_t> edgeBegin_;
    std::vector<Edge> edges_;
    std::vector<uint32_t> fail_;
    std::vector<uint32_t> output_;  // the nearest node down the failure links that ends a key
    std::vector<uint32_t> report_;  // the node itself when it ends a key, else its output_
    std::vector<uint32_t> keyOf_;   // the number of the key that ends at a node, or kNone
    std::array<uint32_t, 256> rootNext_{};
    size_t keyCount_ = 0;

    // The full table, when made: bytes that no key holds share class 0, the others have a class
    // each. A state is numbered by its row's offset in table_, whose entries are the next state's;
    // the states that end a key come last, from firstReportingRow_ on, and nodeOfRow_ gives their
    // trie nodes in that order.
    size_t mostTableEntries_;
    std::array<uint8_t, 256> classOf_{};
    uint32_t classes_ = 0;
    std::vector<uint16_t> table_;
    uint32_t firstReportingRow_ = 0;
    std::vector<uint32_t> nodeOfRow_;
};

}  // namespace tarvisk
