// The scorer: a message's subject against the subject rules and its sender against the sender rules.
//
// ScoreMessage is the one place where a message's score is put together; the plug-in, tarvisk-host's
// reports and the editor's Test window all call it. Each rule file is walked in file order until it
// ends or its sum reaches SpamScoreLimit; the test comes before each line, so lines after that point
// are never read. The sender is scored only while the subject is below the limit. Sums saturate at
// the bounds of int32_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "rules/RuleFormat.h"
#include "scoring/ScoreParts.h"

namespace tarvisk {

inline constexpr int32_t SpamScoreLimit = 100;

// Rule lines held in memory, as RuleSource::FromLines takes them, read once for every message that is
// scored on them: each line that holds a rule of which file is kept read, with its place. The lines
// must outlive it.
class ReadRuleLines {
  public:
    ReadRuleLines(RuleFile which, std::span<const std::string> lines);

    RuleFile Which() const { return which_; }
    std::span<const std::string> Lines() const { return lines_; }
    // The rules of the lines in order, each with the index of its line in Lines().
    const std::vector<std::pair<size_t, TSubjectFormatView>>& SubjectRules() const { return subjectRules_; }
    const std::vector<std::pair<size_t, TSenderFormatView>>& SenderRules() const { return senderRules_; }

  private:
    RuleFile which_;
    std::span<const std::string> lines_;
    std::vector<std::pair<size_t, TSubjectFormatView>> subjectRules_;
    std::vector<std::pair<size_t, TSenderFormatView>> senderRules_;
};

// Where a scorer takes its rule lines from.
class RuleSource {
  public:
    // The rule file (subject.rls or sender.rls) in folder, which ends with a path separator, read
    // as the plug-in reads it: a missing file is warned about, a first line that is not
    // RulesFileHeader is reported, and the log is written in the same folder.
    static RuleSource InFolder(std::string folder);

    // Rule lines held in memory, as Save writes them after the header: lines[0] stands for line 2 of
    // the file. Nothing is warned about or logged. The lines must outlive the scoring.
    static RuleSource FromLines(std::span<const std::string> lines) { return RuleSource({}, lines, false); }

    // The lines of read, which outlives the scoring, scored as FromLines(read.Lines()) scores them,
    // without reading them again for every message.
    static RuleSource FromReadLines(const ReadRuleLines& read) {
        RuleSource source({}, read.Lines(), false);
        source.read_ = &read;
        return source;
    }

    bool IsFolder() const { return isFolder_; }
    const std::string& Folder() const { return folder_; }
    // The paths of the rule files and the log in the folder, made once for every call that opens them.
    const std::string& RulePath(RuleFile which) const {
        return which == RuleFile::Subject ? subjectPath_ : senderPath_;
    }
    const std::string& LogPath() const { return logPath_; }
    std::span<const std::string> Lines() const { return lines_; }
    // The lines read once, for a source made by FromReadLines.
    const ReadRuleLines* Read() const { return read_; }

  private:
    RuleSource(std::string folder, std::span<const std::string> lines, bool isFolder);

    std::string folder_;
    std::string subjectPath_;
    std::string senderPath_;
    std::string logPath_;
    std::span<const std::string> lines_;
    const ReadRuleLines* read_ = nullptr;
    bool isFolder_;
};

// Hears how a message was scored; the plug-in passes none. Line numbers count from 1, the header
// being line 1, also for lines held in memory. Every method does nothing unless overridden.
class ScoreObserver {
  public:
    virtual ~ScoreObserver() = default;
    // The sender was cut into the address that its rules are decided on and its two parts.
    virtual void SenderCut(std::string_view /*address*/, std::string_view /*user*/, std::string_view /*domain*/) {}
    // A subject rule line whose value was not 0.
    virtual void SubjectRuleCounted(size_t /*lineNumber*/, const TSubjectFormat& /*rule*/, int32_t /*value*/) {}
    // A sender rule line whose value was not 0.
    virtual void SenderRuleCounted(size_t /*lineNumber*/, const TSenderFormat& /*rule*/, int32_t /*value*/) {}
    // A walk is over: linesRead lines were read, and reachedLimit tells whether it stopped at
    // SpamScoreLimit rather than at the end of the lines.
    virtual void WalkEnded(RuleFile /*file*/, size_t /*linesRead*/, bool /*reachedLimit*/, int32_t /*sum*/) {}
};

// A rule line that added points to a message, as an observer noted it.
struct RuleHit {
    RuleFile file;
    size_t line;        // the header is line 1
    std::string words;  // the rule in words, Windows-1252
    int32_t points;
};

struct MessageScore {
    int32_t subject = 0;
    bool senderScored = false;  // only while the subject is below SpamScoreLimit
    int32_t sender = 0;
    int32_t total = 0;
};

// a + b, held at the bounds of int32_t instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b);

// The rule that puts a message's score together: the subject's sum, and only while that is below
// SpamScoreLimit the sender's, which senderSum() works out only then; the two added saturating.
// ScoreMessage scores by it, and so does any model of the walk that must agree with it.
template <class SenderSum>
MessageScore CombineScores(int32_t subject, SenderSum senderSum) {
    MessageScore score;
    score.subject = subject;
    score.total = subject;
    if (subject < SpamScoreLimit) {
        score.senderScored = true;
        score.sender = senderSum();
        score.total = SaturatingAdd(subject, score.sender);
    }
    return score;
}

// Scores one message as the plug-in does: the subject on subjectRules; then, only while that is
// below SpamScoreLimit, the sender, asked of fetchSender only then (its text must last until the
// scoring ends), on senderRules. Raises
// std::system_error when a rule file cannot be opened or read or the log cannot be written.
MessageScore ScoreMessage(std::string_view subject,
                          const std::function<std::string_view()>& fetchSender,
                          const RuleSource& subjectRules,
                          const RuleSource& senderRules,
                          ScoreObserver* observer = nullptr,
                          const ScoreEffects& effects = {});

// A fetch that answers a std::string would turn into a view of a text gone by the time the sender
// is scored, and std::function would take it without a word; such a call does not compile.
template <class Fetch>
requires std::is_same_v<std::remove_cvref_t<std::invoke_result_t<Fetch&>>, std::string> MessageScore
ScoreMessage(std::string_view subject,
             Fetch&& fetchSender,
             const RuleSource& subjectRules,
             const RuleSource& senderRules,
             ScoreObserver* observer = nullptr,
             const ScoreEffects& effects = {})
= delete;

// ScoreMessage with the sender at hand.
MessageScore ScoreMessage(std::string_view subject,
                          std::string_view sender,
                          const RuleSource& subjectRules,
                          const RuleSource& senderRules,
                          ScoreObserver* observer = nullptr,
                          const ScoreEffects& effects = {});

// The sum of the subject rules for a subject, the walk that ScoreMessage makes first.
int32_t ScoreSubjectRules(const RuleSource& rules,
                          std::string_view subject,
                          ScoreObserver* observer = nullptr,
                          const ScoreEffects& effects = {});

// Logs the sender's address and its two parts (for rules in a folder, when effects allow), then
// sums the sender rules for it.
int32_t ScoreSenderRules(const RuleSource& rules,
                         std::string_view sender,
                         ScoreObserver* observer = nullptr,
                         const ScoreEffects& effects = {});

// The value of one subject rule for a subject and its upper-cased copy: the rule's points when its
// condition holds, 0 when it does not or when the condition number names no subject condition.
int32_t SubjectRuleValue(const TSubjectFormat& rule, std::string_view subject, std::string_view upperSubject);

// The address in a sender text: the bytes after its last "<" up to the first ">" after it, or to
// the end of the text when no ">" follows; the whole text when there is no "<".
std::string_view SenderAddress(std::string_view sender);

// Splits an address at its first "@" into user and domain; without "@" the user is empty and the
// domain is the whole address.
void SplitAddress(std::string_view address, std::string_view& user, std::string_view& domain);

// The value of one sender rule: its points when the user condition holds (0, "No Condition",
// always holds) and then the domain condition holds too; 0 otherwise, and for any condition number
// outside the sender table. Each stage is decided by whether its condition holds, not by the sign
// of a value, so a rule with negative points still needs both conditions.
int32_t SenderRuleValue(const TSenderFormat& rule, const SenderParts& parts);

// A subject with its upper-cased copy, made once for every rule it is scored on; for callers that
// decide many rules on one message.
struct PreparedSubject {
    std::string text;
    std::string upper;
};
PreparedSubject PrepareSubject(std::string_view subject);

// A sender text cut as the scorers cut it: its address, the address's user and domain parts, and
// their upper-cased copies.
struct PreparedSender {
    std::string address;
    std::string user;
    std::string domain;
    std::string upperUser;
    std::string upperDomain;

    // Views into this record for SenderRuleValue; valid while the record lives unchanged.
    SenderParts Parts() const { return {user, domain, upperUser, upperDomain}; }
};
PreparedSender PrepareSender(std::string_view sender);

}  // namespace tarvisk
