// --stats: per rule, how many messages it added points to and how many of those reached the
// threshold, as a table or as CSV.
#include <cstdio>

#include "host/ExplainingReporter.h"
#include "host/HitStats.h"
#include "host/Modes.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

namespace {

class StatsReport final : public ExplainingReporter {
  public:
    explicit StatsReport(const Options& options)
        : ExplainingReporter(options, HitDetail::PlaceOnly, !options.csv),
          csv_(options.csv),
          stats_(Folder(), options.threshold.value_or(SpamScoreLimit)) {}

    int Finished(const MailTally& tally) override {
        std::fputs((csv_ ? FormatStatsCsv(stats_) : FormatStatsTable(stats_, ScoredInWords(tally))).c_str(), stdout);
        return Agreed() ? kExitOk : kExitFailure;
    }

  private:
    void Explained(size_t, const mail::MailMessage&, int32_t score, const Explanation& explanation) override {
        stats_.Count(explanation, score);
    }

    bool csv_;
    HitStats stats_;
};

}  // namespace

extern const ModeInfo kStatsMode{
    "--stats",
    "--stats [--csv] [OPTIONS] INPUT...",
    "per rule, how many messages it added points to and how many of those "
    "reached the threshold (default 100); --csv writes the same as CSV",
    NeedsMail,
    ScoreMailInto<StatsReport>,
};

}  // namespace tarvisk::host
