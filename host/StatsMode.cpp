// --stats: per rule, how many messages it added points to and how many of those reached the
// threshold, as a table or as CSV; with --plot, the same as a chart beside the scores of each input.
#include <cstdio>
#include <string>
#include <vector>

#include "host/ExplainingReporter.h"
#include "host/Inputs.h"
#include "host/Modes.h"
#include "host/OutFolder.h"
#include "reports/ChartSvg.h"
#include "reports/HitStats.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

namespace {

// The scores of each input of the run. The messages come in the order of the inputs, and each
// carries its input's name as its origin: the path as given, a path inside that folder, or the path
// followed by " #N" for the Nth message of an mbox.
class InputScores {
  public:
    explicit InputScores(const Options& options) {
        for (const std::string& input : options.inputs) {
            series_.push_back({input == "-" ? kStandardInput : input, {}});
        }
        if (options.HasCommandLineMessage()) {
            series_.push_back({kCommandLineOrigin, {}});
        }
    }

    void Add(const std::string& origin, int32_t score) {
        for (size_t i = current_; i < series_.size(); ++i) {
            if (Within(series_[i].name, origin)) {
                current_ = i;
                break;
            }
        }
        if (!series_.empty()) {
            series_[current_].scores.push_back(score);
        }
    }

    const std::vector<reports::ScoreSeries>& Series() const { return series_; }

  private:
    static bool Within(const std::string& input, const std::string& origin) {
        if (!origin.starts_with(input)) {
            return false;
        }
        const std::string_view rest = std::string_view(origin).substr(input.size());
        return rest.empty() || rest.starts_with(" #") || rest[0] == '/' || rest[0] == '\\' ||
               (!input.empty() && (input.back() == '/' || input.back() == '\\'));
    }

    std::vector<reports::ScoreSeries> series_;
    size_t current_ = 0;
};

class StatsReport final : public ExplainingReporter {
  public:
    explicit StatsReport(const Options& options)
        : ExplainingReporter(options, reports::HitDetail::PlaceOnly, !options.csv),
          csv_(options.csv),
          plot_(options.plot),
          stats_(Folder(), options.threshold.value_or(SpamScoreLimit)),
          scores_(options) {}

    int Finished(const MailTally& tally) override {
        const std::string scored = ScoredInWords(tally);
        std::fputs((csv_ ? reports::FormatStatsCsv(stats_) : reports::FormatStatsTable(stats_, scored)).c_str(),
                   stdout);
        int status = Agreed() ? kExitOk : kExitFailure;
        if (!plot_.empty()) {
            const std::string svg =
                reports::ChartSvg(reports::StatsChart(stats_, scores_.Series(), "Statistics: " + scored));
            if (const std::string error = WriteOutputFile(plot_, svg); !error.empty()) {
                std::fflush(stdout);
                std::fprintf(stderr, "tarvisk-host: %s\n", error.c_str());
                status = kExitFailure;
            }
        }
        return status;
    }

  private:
    void Explained(size_t,
                   const mail::MailMessage& message,
                   int32_t score,
                   const reports::Explanation& explanation) override {
        stats_.Count(explanation, score);
        scores_.Add(message.origin, score);
    }

    bool csv_;
    std::string plot_;
    reports::HitStats stats_;
    InputScores scores_;
};

// A chart that cannot be written is told before any mail is read.
int Stats(const Options& options) {
    if (!options.plot.empty()) {
        if (const std::string complaint = CheckOutputFile("--plot", options.plot); !complaint.empty()) {
            std::fprintf(stderr, "tarvisk-host: %s\n", complaint.c_str());
            return kExitFailure;
        }
    }
    return ScoreMailInto<StatsReport>(options);
}

}  // namespace

extern const ModeInfo kStatsMode{
    "--stats",
    "--stats [--csv] [--plot FILE] [OPTIONS] INPUT...",
    "per rule, how many messages it added points to and how many of those "
    "reached the threshold (default 100); --csv writes the same as CSV; --plot "
    "FILE draws the scores of each input and the rules that hit most as SVG",
    NeedsMail,
    Stats,
};

}  // namespace tarvisk::host
