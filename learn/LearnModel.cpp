#include "learn/LearnModel.h"

#include <lbfgs.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvisk::learn {

namespace {

// e^x from + − × / and exact scalings: x = k ln 2 + r with |r| ≤ ln 2 / 2, e^r by its Taylor series
// (the terms past r^13 are below 1e-17), then 2^k.
double Exp(double x) {
    if (x > 709.0) {
        return std::numeric_limits<double>::infinity();
    }
    if (x < -745.0) {
        return 0.0;
    }
    constexpr double kInvLn2 = 1.44269504088896338700e+00;
    constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 in its leading 32 bits: k × kLn2Hi is exact
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    const double k = std::floor(x * kInvLn2 + 0.5);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    double sum = 1.0;
    for (int n = 13; n >= 1; --n) {
        sum = 1.0 + sum * r / n;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

// ln x for x > 0: x = m 2^e with m in [√½, √2), ln m = 2 atanh(s) with s = (m − 1)/(m + 1), |s| < 0.172,
// by its series to s^23.
double Log(double x) {
    constexpr double kLn2Hi = 6.93147180369123816490e-01;
    constexpr double kLn2Lo = 1.90821492927058770002e-10;
    constexpr double kSqrtHalf = 7.07106781186547524401e-01;
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < kSqrtHalf) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1);
    const double s2 = s * s;
    double series = 0.0;
    for (int n = 23; n >= 1; n -= 2) {
        series = 1.0 / n + s2 * series;
    }
    return e * kLn2Hi + (2 * s * series + e * kLn2Lo);
}

// ln(1 + t) for t ≥ 0, accurate for small t too.
double Log1p(double t) {
    const double u = 1.0 + t;
    return u == 1.0 ? t : Log(u) * (t / (u - 1.0));
}

// The fitted mail as the solver sees it: one row per distinct message (its features and label,
// with how many messages share them), the features' ratios, and the regularisation's cost.
struct Problem {
    std::vector<uint32_t> rowBegin;  // into features, one past the last row at the end
    std::vector<uint32_t> features;  // per row, the features (places in ratio) that hold, ascending
    std::vector<double> label;       // +1 spam, −1 ham
    std::vector<double> count;       // the weight of the messages with that row
    std::vector<double> ratio;       // r per feature
    double cost = 0;
    std::vector<double> scaled;  // r ∘ v, per evaluation
    const std::atomic<bool>* stop = nullptr;
};

int Progress(void* instance, const lbfgsfloatval_t*, const lbfgsfloatval_t*, lbfgsfloatval_t, lbfgsfloatval_t,
             lbfgsfloatval_t, lbfgsfloatval_t, int, int, int) {
    const Problem& p = *static_cast<const Problem*>(instance);
    return p.stop != nullptr && *p.stop ? 1 : 0;
}

lbfgsfloatval_t Evaluate(void* instance, const lbfgsfloatval_t* x, lbfgsfloatval_t* g, int n, lbfgsfloatval_t) {
    Problem& p = *static_cast<Problem*>(instance);
    const size_t features = static_cast<size_t>(n) - 1;
    const double bias = x[features];
    double norm = 0;
    for (size_t j = 0; j < features; ++j) {
        p.scaled[j] = p.ratio[j] * x[j];
        norm += x[j] * x[j];
        g[j] = 0;
    }
    double loss = 0;
    double biasGradient = 0;
    const size_t rows = p.label.size();
    for (size_t i = 0; i < rows; ++i) {
        double z = bias;
        for (uint32_t at = p.rowBegin[i]; at < p.rowBegin[i + 1]; ++at) {
            z += p.scaled[p.features[at]];
        }
        const double margin = p.label[i] * z;
        // log(1 + e^−margin) and its derivative's factor σ(−margin), without overflow either way.
        double term = 0;
        double pull = 0;
        if (margin >= 0) {
            const double e = Exp(-margin);
            term = Log1p(e);
            pull = e / (1 + e);
        } else {
            const double e = Exp(margin);
            term = -margin + Log1p(e);
            pull = 1 / (1 + e);
        }
        loss += p.count[i] * term;
        const double factor = -p.count[i] * p.label[i] * pull;
        biasGradient += factor;
        for (uint32_t at = p.rowBegin[i]; at < p.rowBegin[i + 1]; ++at) {
            g[p.features[at]] += factor;
        }
    }
    for (size_t j = 0; j < features; ++j) {
        g[j] = x[j] + p.cost * p.ratio[j] * g[j];
    }
    g[features] = p.cost * biasGradient;
    return 0.5 * norm + p.cost * loss;
}

// The weight of each message of train in the fit, in its order (see ModelSettings::hamDomainPower).
std::vector<double> MessageWeights(const LearnCorpus& corpus,
                                   const CandidateTable& table,
                                   const std::vector<uint32_t>& train,
                                   double hamDomainPower) {
    std::vector<double> weights(train.size(), 1.0);
    if (hamDomainPower == 0) {
        return weights;
    }
    std::vector<uint32_t> hamOf;  // per registered domain, its ham in train
    for (uint32_t m : train) {
        if (!corpus.mail[m].spam) {
            const uint32_t group = table.senderGroups[m];
            hamOf.resize(std::max<size_t>(hamOf.size(), group + size_t{1}), 0);
            ++hamOf[group];
        }
    }
    double ham = 0;
    double total = 0;
    for (size_t i = 0; i < train.size(); ++i) {
        if (!corpus.mail[train[i]].spam) {
            weights[i] = Exp(-hamDomainPower * Log(hamOf[table.senderGroups[train[i]]]));
            ham += 1;
            total += weights[i];
        }
    }
    for (size_t i = 0; i < train.size(); ++i) {
        if (!corpus.mail[train[i]].spam) {
            weights[i] *= ham / total;
        }
    }
    return weights;
}

// Adds a row to problem for each distinct message of train: its label and the features that hold,
// counted by the messages' weights.
void AddRows(const LearnCorpus& corpus,
             const CandidateTable& table,
             const std::vector<uint32_t>& train,
             const std::vector<double>& weights,
             const std::vector<uint32_t>& featureOf,
             Problem& problem) {
    size_t slots = 16;
    while (slots < 2 * train.size()) {
        slots *= 2;
    }
    std::vector<uint32_t> rowAt(slots, UINT32_MAX);  // open addressing by hash
    std::vector<uint64_t> hashOf;                    // per row
    problem.rowBegin.assign(1, 0);
    for (size_t i = 0; i < train.size(); ++i) {
        const uint32_t m = train[i];
        const double label = corpus.mail[m].spam ? 1.0 : -1.0;
        const size_t begin = problem.features.size();
        uint64_t hash = label > 0 ? 1469598103934665603ull : 7809847782465536322ull;
        for (uint32_t c : table.hits[m]) {
            if (featureOf[c] != UINT32_MAX) {
                problem.features.push_back(featureOf[c]);
                hash = (hash ^ featureOf[c]) * 1099511628211ull;
            }
        }
        const auto same = [&](uint32_t row) {
            const uint32_t* from = problem.features.data() + problem.rowBegin[row];
            const uint32_t* to = problem.features.data() + problem.rowBegin[row + 1];
            return hashOf[row] == hash && problem.label[row] == label &&
                   static_cast<size_t>(to - from) == problem.features.size() - begin &&
                   std::equal(from, to, problem.features.data() + begin);
        };
        size_t slot = static_cast<size_t>(hash) & (slots - 1);
        while (rowAt[slot] != UINT32_MAX && !same(rowAt[slot])) {
            slot = (slot + 1) & (slots - 1);
        }
        if (rowAt[slot] != UINT32_MAX) {
            problem.count[rowAt[slot]] += weights[i];
            problem.features.resize(begin);
            continue;
        }
        rowAt[slot] = static_cast<uint32_t>(problem.label.size());
        hashOf.push_back(hash);
        problem.rowBegin.push_back(static_cast<uint32_t>(problem.features.size()));
        problem.label.push_back(label);
        problem.count.push_back(weights[i]);
    }
}

bool LeansToHamAllowed(const Candidate& candidate, uint32_t spamDomains, const ModelSettings& settings) {
    return spamDomains <= settings.maxLoweringSpamDomains && !IsTopLevelDomainRule(candidate);
}

}  // namespace

Evidence CountEvidence(const LearnCorpus& corpus, const CandidateTable& table, const std::vector<uint32_t>& train) {
    const size_t count = table.candidates.size();
    Evidence evidence;
    evidence.spamHits.assign(count, 0);
    evidence.hamHits.assign(count, 0);
    evidence.spamDomains.assign(count, 0);
    std::vector<std::array<uint32_t, kDomainsCounted>> seen(count);
    for (uint32_t m : train) {
        const bool isSpam = corpus.mail[m].spam;
        (isSpam ? evidence.spam : evidence.ham) += 1;
        for (uint32_t c : table.hits[m]) {
            ++(isSpam ? evidence.spamHits : evidence.hamHits)[c];
            uint32_t& domains = evidence.spamDomains[c];
            const uint32_t group = table.senderGroups[m];
            if (isSpam && domains < kDomainsCounted &&
                std::find(seen[c].begin(), seen[c].begin() + domains, group) == seen[c].begin() + domains) {
                seen[c][domains++] = group;
            }
        }
    }
    return evidence;
}

// The pattern must open with a dot and hold no other: ".ORG" passes, ".CO.UK" does not.
bool IsTopLevelDomainRule(const Candidate& candidate) {
    const TSenderFormat& rule = candidate.sender;
    return candidate.file == RuleFile::Sender && rule.UserCondition == kSenderNoCondition &&
           rule.DomainCondition == kSenderEndsWith && rule.DomainPattern.starts_with('.') &&
           rule.DomainPattern.find('.', 1) == std::string::npos;
}

Fit FitModel(const LearnCorpus& corpus,
             const CandidateTable& table,
             const std::vector<uint32_t>& train,
             const ModelSettings& settings,
             const std::vector<bool>& allowed,
             const Fit* start,
             const std::atomic<bool>* stop) {
    const Evidence evidence = CountEvidence(corpus, table, train);
    const size_t candidates = table.candidates.size();
    Fit fit;
    fit.weights.assign(candidates, 0.0);
    if (evidence.spam == 0 || evidence.ham == 0 || (stop != nullptr && *stop)) {
        return fit;
    }

    // The features: the candidates that may weigh, each with its ratio.
    Problem problem;
    problem.cost = settings.cost;
    problem.stop = stop;
    std::vector<uint32_t> featureOf(candidates, UINT32_MAX);
    std::vector<uint32_t> candidateOf;
    const double a = settings.smoothing;
    for (uint32_t c = 0; c < candidates; ++c) {
        const double s = evidence.spamHits[c];
        const double h = evidence.hamHits[c];
        if (s + h < settings.minSupport || (!allowed.empty() && !allowed[c])) {
            continue;
        }
        const double ratio = Log(((a + s) / evidence.spam) / ((a + h) / evidence.ham));
        if (ratio < 0 && !LeansToHamAllowed(table.candidates[c], evidence.spamDomains[c], settings)) {
            continue;
        }
        if (ratio == 0) {
            continue;
        }
        const Candidate& candidate = table.candidates[c];
        const bool domainAlone =
            candidate.file == RuleFile::Sender && candidate.sender.UserCondition == kSenderNoCondition;
        const double scale = candidate.file == RuleFile::Subject ? 1.0
                             : domainAlone ? settings.domainScale
                             : ratio < 0   ? settings.userLoweringScale
                                           : 1.0;
        featureOf[c] = static_cast<uint32_t>(candidateOf.size());
        candidateOf.push_back(c);
        problem.ratio.push_back(ratio * scale);
    }

    // One row per distinct message: mail that says the same to the model (a newsletter's issues, a
    // spam run) is one term, weighing what its messages weigh together. The rows are found again by
    // their hash in a table of their own, so that no row costs an allocation of its own.
    AddRows(corpus, table, train, MessageWeights(corpus, table, train, settings.hamDomainPower), featureOf, problem);
    if (stop != nullptr && *stop) {
        return fit;
    }

    const size_t n = candidateOf.size() + 1;
    problem.scaled.assign(candidateOf.size(), 0.0);
    lbfgsfloatval_t* x = lbfgs_malloc(static_cast<int>(n));
    if (x == nullptr) {
        throw std::bad_alloc();
    }
    for (size_t j = 0; j < candidateOf.size(); ++j) {
        const double r = problem.ratio[j];
        x[j] = start != nullptr && start->weights.size() == candidates ? start->weights[candidateOf[j]] / r : 0.0;
    }
    x[n - 1] = start != nullptr ? start->bias : 0.0;
    lbfgs_parameter_t parameters;
    lbfgs_parameter_init(&parameters);
    parameters.epsilon = 1e-5;
    parameters.past = 1;
    parameters.delta = 1e-7;
    parameters.max_iterations = 1000;
    lbfgsfloatval_t value = 0;
    const int status = lbfgs(static_cast<int>(n), x, &value, Evaluate, Progress, &problem, &parameters);
    if (status == LBFGSERR_OUTOFMEMORY) {
        lbfgs_free(x);
        throw std::bad_alloc();
    }
    // Any other ending (the iterations spent, a line search that can go no further at the optimum's
    // rounding) leaves the best point found, which is what is wanted.
    for (size_t j = 0; j < candidateOf.size(); ++j) {
        fit.weights[candidateOf[j]] = problem.ratio[j] * x[j];
    }
    fit.bias = x[n - 1];
    lbfgs_free(x);
    return fit;
}

double Decision(const CandidateTable& table, const Fit& fit, uint32_t m) {
    double sum = fit.bias;
    for (uint32_t c : table.hits[m]) {
        sum += fit.weights[c];
    }
    return sum;
}

}  // namespace tarvisk::learn
