// The learner's solver computes the same bits in every build: liblbfgs minimises a fixed smooth
// function of a few hundred variables whose value and gradient take only +, -, *, / and sqrt, each
// rounded alike on every machine, and the minimiser it finds is checked bit for bit against the
// same constants on Linux and under Wine. A difference in how either build of the library, or of
// the learner's own code, rounds a double shows up here as a different result.
#include <gtest/gtest.h>
#include <lbfgs.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kVariables = 300;

struct Evaluations {
    int count = 0;
};

// An extended Rosenbrock function over pairs of variables, plus a quadratic that pulls each
// variable towards its own target and a term sqrt(1 + x^2) that pulls it towards zero.
lbfgsfloatval_t Objective(void* instance, const lbfgsfloatval_t* x, lbfgsfloatval_t* g, const int n,
                          const lbfgsfloatval_t /*step*/) {
    ++static_cast<Evaluations*>(instance)->count;
    lbfgsfloatval_t f = 0.0;
    for (int i = 0; i < n; i += 2) {
        const double valley = x[i + 1] - x[i] * x[i];
        const double slope = 1.0 - x[i];
        f += 100.0 * valley * valley + slope * slope;
        g[i] = -400.0 * x[i] * valley - 2.0 * slope;
        g[i + 1] = 200.0 * valley;
    }
    for (int i = 0; i < n; ++i) {
        const double target = static_cast<double>(i % 7) / 3.0 - 1.0;
        const double weight = 1.0 / static_cast<double>(i + 2);
        const double away = x[i] - target;
        const double root = std::sqrt(1.0 + x[i] * x[i]);
        f += weight * away * away + root / 8.0;
        g[i] += 2.0 * weight * away + x[i] / (8.0 * root);
    }
    return f;
}

// Every bit of every variable, folded into one number (FNV-1a over their bit patterns).
uint64_t Digest(const std::vector<lbfgsfloatval_t>& x) {
    uint64_t digest = 0xcbf29ce484222325U;
    for (const double value : x) {
        digest = (digest ^ std::bit_cast<uint64_t>(value)) * 0x100000001b3U;
    }
    return digest;
}

TEST(LbfgsTest, FindsTheSameMinimiserBitForBitInEveryBuild) {
    std::vector<lbfgsfloatval_t> x(kVariables);
    for (size_t i = 0; i < x.size(); i += 2) {
        x[i] = -1.2;
        x[i + 1] = 1.0;
    }
    lbfgs_parameter_t parameters;
    lbfgs_parameter_init(&parameters);
    Evaluations evaluations;
    lbfgsfloatval_t f = 0.0;

    const int status = lbfgs(kVariables, x.data(), &f, Objective, nullptr, &evaluations, &parameters);

    // The same constants on Linux (Debian's library) and under Wine (the MinGW build of its source).
    EXPECT_EQ(status, LBFGS_SUCCESS);
    EXPECT_EQ(evaluations.count, 206);
    EXPECT_EQ(f, 0x1.c5a892ebcbe0cp+5);
    EXPECT_EQ(x[0], 0x1.f375c66984549p-3);
    EXPECT_EQ(x[1], 0x1.d32ca945d9e0fp-5);
    EXPECT_EQ(x[kVariables - 1], 0x1.92f3cedf2c638p-1);
    EXPECT_EQ(Digest(x), 0xea0c602fdba67b4bU);
}

}  // namespace
