// The learner's result as a chart (reports/Chart.h): the trade that --max-ham-rate makes in the
// folds, and where the held-out scores of the spam and of the ham fall against the threshold. The
// command line writes it as SVG and the editor's Learn window paints it.
#pragma once

#include "learn/Learn.h"
#include "reports/Chart.h"

namespace tarvisk::learn {

// The chart of result, learned from corpus with settings: the points of result.search.curve and the
// chosen rate's (one point when it is among them) in the left column, the held-out scores of the
// spam and of the ham in the folds, at the chosen cut, in the right.
reports::Chart LearnChart(const LearnCorpus& corpus, const LearnResult& result, const SearchSettings& settings);

}  // namespace tarvisk::learn
