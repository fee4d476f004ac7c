/*
 * Explains a message's score by running the real scorer with an observer and setting down what it
 * reports. ExplainMessage passes a HitRecorder to ScoreMessage, and the recorder fills the
 * Explanation that FormatExplanation later prints. HeldRules prepares rule sources from lines read
 * beforehand, falling back to the folder for a file that can't be held. A failure while scoring
 * ends up as text in the Explanation.
 */
#include "reports/Explain.h"

#include <exception>

#include "reports/ReportText.h"
#include "reports/RuleWords.h"
#include "scoring/RuleFileLines.h"
#include "scoring/uCheck.h"

namespace tarvisk::reports {

namespace {

// Notes the sender's parts, the rules that counted and the end of each walk.
class HitRecorder final : public ScoreObserver {
  public:
    // Writes straight into the caller's explanation, which must outlive the recorder.
    HitRecorder(Explanation& explanation, HitDetail detail) : explanation_(explanation), detail_(detail) {}

    void SenderCut(std::string_view address, std::string_view user, std::string_view domain) override {
        // FormatExplanation relies on this flag to tell a sender that was scored from one that was
        // never reached.
        explanation_.senderScored = true;
        explanation_.address = address;
        explanation_.user = user;
        explanation_.domain = domain;
    }
    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat& rule, int32_t value) override {
        // The wording is made only on request; otherwise the hit keeps its file, line and points,
        // with empty words.
        explanation_.hits.push_back(
            {RuleFile::Subject, lineNumber, detail_ == HitDetail::InWords ? SubjectRuleInWords(rule) : "", value});
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat& rule, int32_t value) override {
        explanation_.hits.push_back(
            {RuleFile::Sender, lineNumber, detail_ == HitDetail::InWords ? SenderRuleInWords(rule) : "", value});
    }
    // A walk that breaks off before this call leaves its WalkEnd unset, and FormatExplanation then
    // prints no line for it.
    void WalkEnded(RuleFile file, size_t linesRead, bool reachedLimit, int32_t sum) override {
        const bool subject = file == RuleFile::Subject;
        (subject ? explanation_.subjectWalk : explanation_.senderWalk) = WalkEnd{linesRead, reachedLimit};
        (subject ? explanation_.subjectScore : explanation_.senderScore) = sum;
    }

  private:
    Explanation& explanation_;
    HitDetail detail_;
};

void AppendQuoted(std::string& text, std::string_view cp1252) {
    text += '"';
    AppendShown(text, cp1252);
    text += '"';
}

void AppendWalk(std::string& text, std::string_view scorer, int32_t sum, const WalkEnd& walk) {
    text += "  ";
    text += scorer;
    text += ' ';
    text += std::to_string(sum);
    if (walk.reachedLimit) {
        text += ", stopped at " + std::to_string(SpamScoreLimit) + " after line ";
        text += std::to_string(walk.linesRead);
    } else {
        text += ", read to the end (" + reports::Counted(walk.linesRead, "line", "lines") + ")";
    }
    text += '\n';
}

}  // namespace

Explanation ExplainMessage(const std::string& folder,
                           std::string_view subject,
                           std::string_view sender,
                           HitDetail detail) {
    const RuleSource rules = RuleSource::InFolder(folder);
    // One source serves for both files; the scorer's side asks it for the subject or the sender
    // file.
    return ExplainMessage(rules, rules, subject, sender, detail);
}

Explanation ExplainMessage(const RuleSource& subjectRules,
                           const RuleSource& senderRules,
                           std::string_view subject,
                           std::string_view sender,
                           HitDetail detail) {
    Explanation explanation;
    HitRecorder recorder(explanation, detail);
    try {
        // Only the total is taken from the result; hits, sums and the sender's parts arrive
        // through the recorder during the call.
        explanation.total = ScoreMessage(subject, sender, subjectRules, senderRules, &recorder, kQuiet).total;
    } catch (const std::exception& error) {
        // Hits recorded before the failure stay in the explanation, so they are still listed above
        // the error, while the total is forced to 0.
        explanation.error = error.what();
        explanation.total = 0;
    }
    return explanation;
}

namespace {

// The lines of a rule file after its first, read as the scorers read them; false when it cannot be
// opened or read, or has no first line, where lines held in memory would not tell as the file does.
bool ReadAfterFirstLine(const RuleSource& folder,
                        RuleFile which,
                        const RuleFileTexts& texts,
                        std::vector<std::string>& lines) {
    try {
        FileLines file(folder.RulePath(which), folder.Folder(), texts, kQuiet);
        if (file.LineNumber() == 0) {
            return false;
        }
        std::string_view line;
        while (file.Next(line)) {
            // Copied into a string of its own, so that lines doesn't depend on the reader after it
            // is closed.
            lines.emplace_back(line);
        }
        // Closed inside the try, so that an exception from here also counts as a failed read.
        file.Close();
        return true;
    } catch (const std::exception&) {
        // Drops the lines read before the failure, so that the caller never sees part of a file.
        lines.clear();
        return false;
    }
}

// The lines of a rule file held and read once into read, or the folder when they cannot be held.
RuleSource HeldOrInFolder(const RuleSource& folder,
                          RuleFile which,
                          const RuleFileTexts& texts,
                          std::vector<std::string>& lines,
                          std::optional<ReadRuleLines>& read) {
    // Returning the folder leaves the failure to show when a message is scored, where
    // ExplainMessage turns an exception into the error text.
    if (!ReadAfterFirstLine(folder, which, texts, lines)) {
        return folder;
    }
    // Built in the caller's optional, so that the read lines live on after this function returns.
    return RuleSource::FromReadLines(read.emplace(which, lines));
}

}  // namespace

// The two files are settled separately, so one may be held while the other is still read from the
// folder. The lines_ and read_ members are filled while subject_ and sender_ are being
// initialised, so the class must declare them ahead of those two.
HeldRules::HeldRules(const std::string& folder)
    : subject_(
          HeldOrInFolder(RuleSource::InFolder(folder), RuleFile::Subject, kSubjectTexts, subjectLines_, subjectRead_)),
      sender_(HeldOrInFolder(RuleSource::InFolder(folder), RuleFile::Sender, kSenderTexts, senderLines_, senderRead_)) {
}

std::string FormatExplanation(size_t number,
                              const std::string& origin,
                              std::string_view subject,
                              std::string_view sender,
                              const Explanation& explanation,
                              std::optional<int32_t> threshold) {
    // Appended piece by piece: --explain writes one for every message of a mailbox.
    std::string text;
    text.reserve(512);
    text += "message ";
    text += std::to_string(number);
    text += "  ";
    text += origin;
    text += "\n  subject  ";
    AppendQuoted(text, subject);
    text += "\n  sender   ";
    AppendQuoted(text, sender);
    text += '\n';
    if (explanation.senderScored) {
        text += "  address  ";
        AppendQuoted(text, explanation.address);
        text += ", user ";
        AppendQuoted(text, explanation.user);
        text += ", domain ";
        AppendQuoted(text, explanation.domain);
        text += '\n';
    }
    for (const RuleHit& hit : explanation.hits) {
        text += Padded(Signed(hit.points), 8);
        text += "  ";
        // The place is appended directly and measured afterwards, which spares a temporary string;
        // its width then sets the gap before the words.
        const size_t placeStart = text.size();
        text += RuleFileName(hit.file);
        text += " line ";
        text += std::to_string(hit.line);
        const size_t place = text.size() - placeStart;
        text += ColumnGap(place, 22);
        AppendShown(text, hit.words);
        text += '\n';
    }
    if (explanation.subjectWalk) {
        AppendWalk(text, "subject", explanation.subjectScore, *explanation.subjectWalk);
    }
    // An unscored sender without an error means that the subject alone reached the limit. With an
    // error, nothing is said here, as the error line below gives the reason.
    if (!explanation.senderScored) {
        if (explanation.error.empty()) {
            text += "  sender not scored: the subject reached " + std::to_string(SpamScoreLimit) + "\n";
        }
    } else if (explanation.senderWalk) {
        AppendWalk(text, "sender", explanation.senderScore, *explanation.senderWalk);
    }
    // Returns before the threshold is looked at, so a failed message is never marked as at or
    // above it, even with a threshold of 0.
    if (!explanation.error.empty()) {
        text += "  error: " + Shown(explanation.error) + "\n";
        text += "  total 0: the plug-in scores 0 when a rule file cannot be read\n";
        return text;
    }
    text += "  total ";
    text += std::to_string(explanation.total);
    // Equality counts: a total of 100 with a threshold of 100 prints "total 100, at or above 100".
    // Without a threshold the total stands alone.
    if (threshold && explanation.total >= *threshold) {
        text += ", at or above " + std::to_string(*threshold);
    }
    text += '\n';
    return text;
}

}  // namespace tarvisk::reports
