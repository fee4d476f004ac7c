// --stats: per rule, how many messages it added points to and how many of those reached the
// threshold, as a table or as CSV.
#include <cstdio>

#include "host/ExplainingReporter.h"
#include "host/Modes.h"
#include "reports/HitStats.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

namespace {

class StatsReport final : public ExplainingReporter {
  public:
    explicit StatsReport(const Options& options)
        : ExplainingReporter(options, reports::HitDetail::PlaceOnly, !options.csv),
          csv_(options.csv),
          stats_(Folder(), options.threshold.value_or(SpamScoreLimit)) {}

    int Finished(const MailTally& tally) override {
        std::fputs(
            (csv_ ? reports::FormatStatsCsv(stats_) : reports::FormatStatsTable(stats_, ScoredInWords(tally))).c_str(),
            stdout);
        return Agreed() ? kExitOk : kExitFailure;
    }

  private:
    void Explained(size_t, const mail::MailMessage&, int32_t score, const reports::Explanation& explanation) override {
        stats_.Count(explanation, score);
    }

    bool csv_;
    reports::HitStats stats_;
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
