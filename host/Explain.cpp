/*
 * Explains a message's score by running the real scorer, ScoreMessage, with an observer that
 * writes down what it reports. ExplainMessage returns the resulting Explanation, with an exception
 * turned into its error text, and FormatExplanation lays it out for reading. HeldRules serves
 * callers that explain many messages: it reads each rule file once and offers it from memory, or
 * falls back to the folder when that cannot be done.
 */
#include "host/Explain.h"

#include <exception>

#include "reports/ReportText.h"
#include "reports/RuleWords.h"
#include "scoring/RuleFileLines.h"
#include "scoring/uCheck.h"

namespace tarvisk::host {

using reports::Padded;
using reports::SenderRuleInWords;
using reports::Shown;
using reports::Signed;
using reports::SubjectRuleInWords;

namespace {

// Notes the sender's parts, the rules that counted and the end of each walk.
class HitRecorder final : public ScoreObserver {
  public:
    // Keeps a reference, so the Explanation must outlive the recorder; ExplainMessage declares it
    // first for that.
    explicit HitRecorder(Explanation& explanation) : explanation_(explanation) {}

    void SenderCut(std::string_view address, std::string_view user, std::string_view domain) override {
        // Set here and nowhere else in the recorder, so it stays unset when the sender's turn
        // never comes. FormatExplanation relies on that to tell why there is no sender score.
        explanation_.senderScored = true;
        explanation_.address = address;
        explanation_.user = user;
        explanation_.domain = domain;
    }
    void SubjectRuleCounted(size_t lineNumber, const TSubjectFormat& rule, int32_t value) override {
        // The rule is put into words while the scorer still presents it. Hits stay in the order in
        // which they counted.
        explanation_.hits.push_back({RuleFile::Subject, lineNumber, SubjectRuleInWords(rule), value});
    }
    void SenderRuleCounted(size_t lineNumber, const TSenderFormat& rule, int32_t value) override {
        explanation_.hits.push_back({RuleFile::Sender, lineNumber, SenderRuleInWords(rule), value});
    }
    // A walk broken off by an exception before this call leaves its WalkEnd empty, and
    // FormatExplanation then prints no sum for it.
    void WalkEnded(RuleFile file, size_t linesRead, bool reachedLimit, int32_t sum) override {
        const bool subject = file == RuleFile::Subject;
        (subject ? explanation_.subjectWalk : explanation_.senderWalk) = WalkEnd{linesRead, reachedLimit};
        (subject ? explanation_.subjectScore : explanation_.senderScore) = sum;
    }

  private:
    Explanation& explanation_;
};

std::string Quoted(std::string_view cp1252) {
    return "\"" + Shown(cp1252) + "\"";
}

std::string WalkWords(const std::optional<WalkEnd>& walk) {
    if (!walk) {
        return "";
    }
    if (walk->reachedLimit) {
        return ", stopped at " + std::to_string(SpamScoreLimit) + " after line " + std::to_string(walk->linesRead);
    }
    return ", read to the end (" + std::to_string(walk->linesRead) + " lines)";
}

}  // namespace

Explanation ExplainMessage(const std::string& folder, std::string_view subject, std::string_view sender) {
    const RuleSource rules = RuleSource::InFolder(folder);
    return ExplainMessage(rules, rules, subject, sender);
}

Explanation ExplainMessage(const RuleSource& subjectRules,
                           const RuleSource& senderRules,
                           std::string_view subject,
                           std::string_view sender) {
    Explanation explanation;
    HitRecorder recorder(explanation);
    try {
        explanation.total = ScoreMessage(subject, sender, subjectRules, senderRules, &recorder, kQuiet).total;
    } catch (const std::exception& error) {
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
        // No exception is needed for this failure: a file that opens but has no first line is also
        // left to be read from the folder.
        if (file.LineNumber() == 0) {
            return false;
        }
        std::string_view line;
        while (file.Next(line)) {
            // Makes a string of its own from the view, so the line stays valid while Next moves
            // on.
            lines.emplace_back(line);
        }
        // Closed inside the try, so that an exception from closing also counts as a failed read.
        file.Close();
        return true;
    } catch (const std::exception&) {
        // Drops the lines read before the failure, so that half a file is never left looking like
        // a whole one.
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
    if (!ReadAfterFirstLine(folder, which, texts, lines)) {
        return folder;
    }
    // emplace builds the ReadRuleLines in the caller's optional and returns a reference to it, so
    // it lives on in HeldRules after this function returns.
    return RuleSource::FromReadLines(read.emplace(which, lines));
}

}  // namespace

// The initialisers of subject_ and sender_ also fill the matching lines and read members, which
// must therefore be declared before them, or they would be written before they are constructed.
// Each file is decided separately: one may be held while the other is still read from the folder.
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
    std::string text = "message " + std::to_string(number) + "  " + origin + "\n";
    text += "  subject  " + Quoted(subject) + "\n";
    text += "  sender   " + Quoted(sender) + "\n";
    if (explanation.senderScored) {
        text += "  address  " + Quoted(explanation.address) + ", user " + Quoted(explanation.user) + ", domain " +
                Quoted(explanation.domain) + "\n";
    }
    for (const RuleHit& hit : explanation.hits) {
        const std::string place = std::string(RuleFileName(hit.file)) + " line " + std::to_string(hit.line);
        // Pads the place to 22 columns: one of 19 bytes gets three blanks, and one of 22 or more
        // gets a single blank, so that it never touches the words.
        text += Padded(Signed(hit.points), 8) + "  " + place +
                std::string(place.size() < 22 ? 22 - place.size() : 1, ' ') + Shown(hit.words) + "\n";
    }
    if (explanation.subjectWalk) {
        text += "  subject " + std::to_string(explanation.subjectScore) + WalkWords(explanation.subjectWalk) + "\n";
    }
    if (!explanation.senderScored) {
        // Without an error, the only reason given for an unscored sender is the subject's limit.
        // With one, the error line below explains it instead.
        if (explanation.error.empty()) {
            text += "  sender not scored: the subject reached " + std::to_string(SpamScoreLimit) + "\n";
        }
    } else if (explanation.senderWalk) {
        text += "  sender " + std::to_string(explanation.senderScore) + WalkWords(explanation.senderWalk) + "\n";
    }
    if (!explanation.error.empty()) {
        text += "  error: " + Shown(explanation.error) + "\n";
        text += "  total 0: the plug-in scores 0 when a rule file cannot be read\n";
        // Returns before the threshold is looked at, so a failed message is never marked, not even
        // with a threshold of 0 or less.
        return text;
    }
    text += "  total " + std::to_string(explanation.total);
    // The threshold itself counts: a total of 5 with a threshold of 5 is marked.
    if (threshold && explanation.total >= *threshold) {
        text += ", at or above " + std::to_string(*threshold);
    }
    return text + "\n";
}

}  // namespace tarvisk::host
