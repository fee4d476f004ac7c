#include "scoring/KeySearch.h"

#include <algorithm>

namespace tarvisk {

KeySearch::KeySearch(size_t mostTableEntries) : building_(1), keyOf_(1, kNone), mostTableEntries_(mostTableEntries) {}

uint32_t KeySearch::Add(std::string_view key) {
    uint32_t node = 0;
    for (char c : key) {
        const auto byte = static_cast<uint8_t>(c);
        uint32_t child = building_[node].firstChild;
        while (child != kNone && building_[child].byte != byte) {
            child = building_[child].nextSibling;
        }
        if (child == kNone) {
            child = static_cast<uint32_t>(building_.size());
            BuildNode made;
            made.byte = byte;
            made.nextSibling = building_[node].firstChild;
            building_.push_back(made);
            keyOf_.push_back(kNone);
            building_[node].firstChild = child;
        }
        node = child;
    }
    if (keyOf_[node] == kNone) {
        keyOf_[node] = static_cast<uint32_t>(keyCount_++);
    }
    return keyOf_[node];
}

void KeySearch::Finish() {
    const size_t nodes = building_.size();
    edgeBegin_.assign(nodes + 1, 0);
    edges_.clear();
    edges_.reserve(nodes - 1);
    for (size_t n = 0; n < nodes; ++n) {
        edgeBegin_[n] = static_cast<uint32_t>(edges_.size());
        const size_t first = edges_.size();
        for (uint32_t child = building_[n].firstChild; child != kNone; child = building_[child].nextSibling) {
            edges_.push_back({building_[child].byte, child});
        }
        std::sort(edges_.begin() + static_cast<std::ptrdiff_t>(first), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.byte < b.byte; });
    }
    edgeBegin_[nodes] = static_cast<uint32_t>(edges_.size());
    building_.clear();
    building_.shrink_to_fit();

    // Failure links breadth first: a node's link is the longest proper suffix of its key that is
    // also a trie node, found from its parent's link.
    fail_.assign(nodes, 0);
    output_.assign(nodes, kNone);
    rootNext_.fill(0);
    std::vector<uint32_t> queue;
    queue.reserve(nodes);
    for (uint32_t e = edgeBegin_[0]; e < edgeBegin_[1]; ++e) {
        rootNext_[edges_[e].byte] = edges_[e].child;
        queue.push_back(edges_[e].child);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t node = queue[head];
        const uint32_t link = fail_[node];
        output_[node] = keyOf_[link] != kNone ? link : output_[link];
        for (uint32_t e = edgeBegin_[node]; e < edgeBegin_[node + 1]; ++e) {
            const uint32_t child = edges_[e].child;
            fail_[child] = Step(link, edges_[e].byte);
            queue.push_back(child);
        }
    }
    output_[0] = kNone;
    report_.resize(nodes);
    for (size_t n = 0; n < nodes; ++n) {
        report_[n] = keyOf_[n] != kNone ? static_cast<uint32_t>(n) : output_[n];
    }
    MakeTable(queue);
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

void KeySearch::MakeTable(const std::vector<uint32_t>& breadthFirst) {
    if (keyCount_ == 0) {
        return;
    }
    // Only bytes on trie edges tell states apart: any other byte leads every state to the root.
    std::array<bool, 256> used{};
    for (const Edge& e : edges_) {
        used[e.byte] = true;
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
    const size_t nodes = fail_.size();
    if (nodes * classes > mostTableEntries_ || nodes * classes > size_t{UINT16_MAX} + 1) {
        classOf_.fill(0);
        return;
    }
    // Rows: the root first, then the other nodes that end no key, then those that report.
    std::vector<uint32_t> rowOf(nodes);
    uint32_t next = 0;
    for (int reporting = 0; reporting < 2; ++reporting) {
        if (reporting == 1) {
            firstReportingRow_ = next;
        }
        for (size_t n = 0; n < nodes; ++n) {
            if ((report_[n] != kNone) == (reporting == 1)) {
                rowOf[n] = next;
                next += classes;
                if (reporting == 1) {
                    nodeOfRow_.push_back(static_cast<uint32_t>(n));
                }
            }
        }
    }
    classes_ = classes;
    // A node goes where its failure link goes, except along its own edges; the root's link is
    // itself, and every byte off its edges leads back to it.
    table_.assign(nodes * classes, 0);
    const auto fillRow = [&](uint32_t node, const uint16_t* linkRow) {
        uint16_t* const row = table_.data() + rowOf[node];
        if (linkRow != nullptr) {
            std::copy_n(linkRow, classes, row);
        }
        for (uint32_t e = edgeBegin_[node]; e < edgeBegin_[node + 1]; ++e) {
            row[classOf_[edges_[e].byte]] = static_cast<uint16_t>(rowOf[edges_[e].child]);
        }
    };
    fillRow(0, nullptr);
    for (const uint32_t node : breadthFirst) {
        fillRow(node, table_.data() + rowOf[fail_[node]]);
    }
}

}  // namespace tarvisk
