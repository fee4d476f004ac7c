// The key search against the plain search it stands for: every key tried at every place of the
// text. Keys and texts come from small alphabets, so that keys are often prefixes, suffixes and
// inner parts of each other and occur many times; both ways of walking are held to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "scoring/KeySearch.h"

namespace tarvisk {
namespace {

std::string RandomText(std::mt19937& random, std::string_view alphabet, size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// The numbers of the keys that end at each place of the text, from its start; at one place the
// longest key first, as the search reports them.
std::vector<uint32_t> PlainFinds(const std::vector<std::string>& keys, std::string_view text) {
    std::vector<uint32_t> finds;
    for (size_t end = 1; end <= text.size(); ++end) {
        std::vector<uint32_t> here;
        for (uint32_t k = 0; k < keys.size(); ++k) {
            if (keys[k].size() <= end && text.substr(end - keys[k].size(), keys[k].size()) == keys[k]) {
                here.push_back(k);
            }
        }
        std::sort(here.begin(), here.end(), [&](uint32_t a, uint32_t b) { return keys[a].size() > keys[b].size(); });
        finds.insert(finds.end(), here.begin(), here.end());
    }
    return finds;
}

std::vector<uint32_t> Build(KeySearch& search, const std::vector<std::string>& keys, size_t mostStates = SIZE_MAX) {
    std::string bytes;
    std::vector<uint32_t> ends;
    for (const std::string& key : keys) {
        bytes += key;
        ends.push_back(static_cast<uint32_t>(bytes.size()));
    }
    return search.Build(std::move(bytes), std::move(ends), mostStates);
}

TEST(KeySearch, FindsWhatEveryKeyAtEveryPlaceFinds) {
    std::mt19937 random(20261223);
    const std::string alphabets[] = {"ab", "abc", std::string("a\0\xFF", 3), "aAbB.-@"};
    for (const size_t mostTableEntries : {KeySearch::kMostTableEntries, size_t{0}}) {
        for (int round = 0; round < 500; ++round) {
            const std::string& alphabet = alphabets[random() % std::size(alphabets)];
            KeySearch search(mostTableEntries);
            std::vector<std::string> added;
            const size_t tries = random() % 16;
            for (size_t k = 0; k < tries; ++k) {
                if (std::string key = RandomText(random, alphabet, 6); !key.empty()) {
                    added.push_back(std::move(key));
                }
            }
            // Now and then few states are allowed, and the keys are cut: each is then found where
            // its cut form occurs.
            const size_t mostStates = round % 3 == 0 ? 1 + random() % 12 : SIZE_MAX;
            const std::vector<uint32_t> numbers = Build(search, added, mostStates);
            ASSERT_EQ(numbers.size(), added.size());
            std::vector<std::string> keys(search.KeyCount());
            for (size_t k = 0; k < added.size(); ++k) {
                const std::string cut = added[k].substr(0, search.CutLength());
                ASSERT_LT(numbers[k], keys.size());
                ASSERT_TRUE(keys[numbers[k]].empty() || keys[numbers[k]] == cut) << "one number for one key";
                keys[numbers[k]] = cut;
            }
            for (const std::string& key : keys) {
                ASSERT_FALSE(key.empty()) << "every number stands for a key";
            }
            ASSERT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
            if (search.CutLength() != SIZE_MAX) {
                EXPECT_TRUE(search.StateCount() <= mostStates || search.CutLength() == 1) << "round " << round;
            }
            ASSERT_EQ(search.HasTable(), mostTableEntries != 0 && !keys.empty());
            for (int t = 0; t < 8; ++t) {
                // Texts may hold bytes that no key holds.
                const std::string text = RandomText(random, t % 2 == 0 ? alphabet : alphabet + "xZ", 40);
                std::vector<uint32_t> found;
                search.FindIn(text, [&found](uint32_t key) { found.push_back(key); });
                ASSERT_EQ(found, PlainFinds(keys, text)) << "round " << round << " text '" << text << "'";
            }
        }
    }
}

// A table needs a class for each byte that keys hold besides one for all others, so keys that hold
// all 256 bytes are walked the other way, and find as well.
TEST(KeySearch, KeysOfEveryByteFindWithoutATable) {
    KeySearch search;
    std::vector<std::string> keys;
    for (int b = 0; b < 256; ++b) {
        keys.push_back(std::string(1, static_cast<char>(b)) + "q");
    }
    // Numbered breadth first, the states that end keys in the order of their bytes.
    const std::vector<uint32_t> numbers = Build(search, keys);
    for (uint32_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(numbers[k], k);
    }
    EXPECT_FALSE(search.HasTable());
    std::string text;
    for (int b = 255; b >= 0; --b) {
        text += static_cast<char>(b);
        text += "qq";
    }
    std::vector<uint32_t> found;
    search.FindIn(text, [&found](uint32_t key) { found.push_back(key); });
    EXPECT_EQ(found, PlainFinds(keys, text));
}

}  // namespace
}  // namespace tarvisk
