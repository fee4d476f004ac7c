#include "scoring/KeptRuleStore.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace tarvisk {

namespace kept_rule_files {

namespace {

// A few rule files at most: the plug-in reads two; a process that scores the files of many folders
// keeps the most recently used.
constexpr size_t kMostFiles = 8;

struct Entry {
    std::string path;
    std::shared_ptr<const KeptRuleFile> file;
    bool building = false;
    uint64_t lastUse = 0;
};

struct Store {
    std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t uses = 0;

    // The entry of path, made when missing (in place of the least recently used one not being
    // built, when the store is full); null when every entry is being built.
    Entry* At(const std::string& path) {
        ++uses;
        Entry* oldest = nullptr;
        for (Entry& entry : entries) {
            if (entry.path == path) {
                entry.lastUse = uses;
                return &entry;
            }
            if (!entry.building && (oldest == nullptr || entry.lastUse < oldest->lastUse)) {
                oldest = &entry;
            }
        }
        if (entries.size() < kMostFiles) {
            oldest = &entries.emplace_back();
        }
        if (oldest != nullptr) {
            *oldest = Entry{path, nullptr, false, uses};
        }
        return oldest;
    }
};

// Made on first use, so that loading the library runs nothing.
Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

std::shared_ptr<const KeptRuleFile> Find(const std::string& path) {
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    for (Entry& entry : store.entries) {
        if (entry.path == path) {
            entry.lastUse = ++store.uses;
            return entry.file;
        }
    }
    return nullptr;
}

BuildClaim::~BuildClaim() {
    if (held_) {
        Finish(nullptr);
    }
}

bool BuildClaim::Take(const std::string& path) {
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    Entry* entry = store.At(path);
    if (entry == nullptr || entry->building) {
        return false;
    }
    entry->building = true;
    path_ = path;
    held_ = true;
    return true;
}

void BuildClaim::Finish(std::shared_ptr<const KeptRuleFile> built) {
    held_ = false;
    std::shared_ptr<const KeptRuleFile> replaced;
    Store& store = TheStore();
    const std::lock_guard lock(store.mutex);
    for (Entry& entry : store.entries) {
        if (entry.path == path_ && entry.building) {
            entry.building = false;
            if (built != nullptr) {
                // The old file goes once the lock is left, with any reader still holding it.
                replaced = std::exchange(entry.file, std::move(built));
            }
            return;
        }
    }
}

}  // namespace kept_rule_files

}  // namespace tarvisk
