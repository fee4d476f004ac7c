// The learner on synthetic labelled mail: finding and deciding the candidates, and the search
// validated in folds by sender domain, for a growing number of messages. Counters: candidates
// kept, and the bytes held per message (its subject, its sender, its date, its sender's domain and
// the candidates that hold on it); the mail's bodies are never held.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "learn/LearnCandidates.h"
#include "learn/LearnRuleSet.h"
#include "learn/LearnSearch.h"

namespace tarvisk::learn {
namespace {

// Subjects of four to nine words from a vocabulary of 3,000, spam leaning on its first 300 words
// and ham on the next 300; senders at 400 domains under a few top-level domains.
LearnCorpus SyntheticMail(size_t count) {
    std::mt19937 random(42);
    const auto word = [&](size_t begin, size_t size) { return "w" + std::to_string(begin + random() % size); };
    const char* tlds[] = {".com", ".net", ".org", ".biz", ".de", ".kr"};
    LearnCorpus corpus;
    for (size_t i = 0; i < count; ++i) {
        const bool spam = i % 5 == 0;
        std::string subject;
        const size_t words = 4 + random() % 6;
        for (size_t w = 0; w < words; ++w) {
            const bool leaning = random() % 3 == 0;
            subject += (w == 0 ? "" : " ") + (leaning ? word(spam ? 0 : 300, 300) : word(600, 2400));
        }
        const size_t domain = random() % 400;
        const std::string sender = "user" + std::to_string(random() % 5000) + "@d" + std::to_string(domain) +
                                   tlds[(domain + (spam ? 3 : 0)) % 6];
        corpus.mail.push_back({subject, sender, spam});
    }
    return corpus;
}

void Learn(benchmark::State& state) {
    const LearnCorpus corpus = SyntheticMail(static_cast<size_t>(state.range(0)));
    CandidateTable table;
    for (auto _ : state) {
        table = FindCandidates(corpus, {}, {}, {});
        ExistingValues none;
        none.subject.resize(corpus.mail.size());
        none.sender.resize(corpus.mail.size());
        const SearchSettings settings;
        const SearchResult result =
            SearchRules({corpus, table, none, settings}, CrossSplits(MakeDomainFolds(corpus, 10)));
        benchmark::DoNotOptimize(result.rules.Size());
    }
    size_t held = 0;
    for (size_t m = 0; m < corpus.mail.size(); ++m) {
        held += corpus.mail[m].subject.size() + corpus.mail[m].sender.size() + sizeof corpus.mail[m].date +
                (table.hits[m].size() + 1) * sizeof(uint32_t);  // its candidates and its sender's domain
    }
    state.counters["candidates"] = static_cast<double>(table.candidates.size());
    state.counters["bytes_per_message"] = static_cast<double>(held) / static_cast<double>(corpus.mail.size());
}
BENCHMARK(Learn)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Finding and deciding the candidates alone.
void FindOnly(benchmark::State& state) {
    const LearnCorpus corpus = SyntheticMail(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCandidates(corpus, {}, {}, {}).candidates.size());
    }
}
BENCHMARK(FindOnly)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tarvisk::learn

BENCHMARK_MAIN();
