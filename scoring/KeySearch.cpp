#include "scoring/KeySearch.h"

#include <algorithm>

namespace tarvisk {

KeySearch::KeySearch() : building_(1), keyOf_(1, kNone) {}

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
}

}  // namespace tarvisk
