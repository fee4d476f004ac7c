// The scorer: ScoreMessage, the walks through the two rule files, and the values of single rules.
#include "scoring/uCheck.h"

#include <limits>
#include <span>
#include <vector>

#include "scoring/KeptRuleFile.h"
#include "scoring/RuleFileLines.h"
#include "scoring/SmallText.h"
#include "scoring/uCheckings.h"
#include "scoring/uFunciones.h"

namespace tarvisk {

namespace {

// SaturatingAdd, visible to the walk so that it adds in place.
inline int32_t AddHeld(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

// The reader of each rule file, picked by the record it fills.
bool ParseLine(std::string_view line, TSubjectFormatView& rule) {
    return ParseSubjectLine(line, rule);
}

bool ParseLine(std::string_view line, TSenderFormatView& rule) {
    return ParseSenderLine(line, rule);
}

// Rule lines held in memory; the first stands for line 2, after the header.
class MemoryLines {
  public:
    explicit MemoryLines(std::span<const std::string> lines) : lines_(lines) {}

    bool Next(std::string_view& line) {
        if (next_ == lines_.size()) {
            return false;
        }
        line = lines_[next_++];
        return true;
    }

    size_t LineNumber() const { return next_ + 1; }
    void Close() {}

  private:
    std::span<const std::string> lines_;
    size_t next_ = 0;
};

// The rules of lines read once (ReadRuleLines), numbered as MemoryLines numbers their lines: the
// lines that hold no rule are passed over as the walk of MemoryLines passes over them.
template <class View>
class ReadLines {
  public:
    ReadLines(size_t lineCount, std::span<const std::pair<size_t, View>> rules)
        : lineCount_(lineCount), rules_(rules) {}

    bool NextRule(View& rule) {
        if (nextRule_ == rules_.size()) {
            next_ = lineCount_;
            return false;
        }
        next_ = rules_[nextRule_].first + 1;
        rule = rules_[nextRule_++].second;
        return true;
    }

    size_t LineNumber() const { return next_ + 1; }
    void Close() {}

  private:
    size_t lineCount_;
    std::span<const std::pair<size_t, View>> rules_;
    size_t nextRule_ = 0;
    size_t next_ = 0;
};

// The next line of lines that holds a rule, read into rule; false at their end.
template <class View, class Lines>
bool NextRule(Lines& lines, View& rule) {
    if constexpr (requires { lines.NextRule(rule); }) {
        return lines.NextRule(rule);
    } else {
        std::string_view line;
        while (lines.Next(line)) {
            if (ParseLine(line, rule)) {
                return true;
            }
        }
        return false;
    }
}

// Sums the values of the rules that lines yields, in order, until they end or the sum reaches
// SpamScoreLimit. Each line is read into a view record that points into the line, valid until the
// next one; valueOf(rule) decides it, and notify tells the observer about a line that counted, with
// an owning record.
template <class View, class Lines, class ValueOf, class Notify>
int32_t WalkRules(RuleFile which, Lines& lines, ValueOf valueOf, Notify notify, ScoreObserver* observer) {
    View rule;
    int32_t sum = 0;
    bool reachedLimit = false;
    for (;;) {
        if (sum >= SpamScoreLimit) {
            reachedLimit = true;
            break;
        }
        if (!NextRule(lines, rule)) {
            break;
        }
        const int32_t value = valueOf(rule);
        if (value != 0 && observer != nullptr) {
            notify(*observer, lines.LineNumber(), ToOwned(rule), value);
        }
        sum = AddHeld(sum, value);
    }
    lines.Close();
    if (observer != nullptr) {
        observer->WalkEnded(which, lines.LineNumber(), reachedLimit, sum);
    }
    return sum;
}

// WalkRules on the lines of source. A walk of a rule file that no observer hears reads only the
// lines that may count, as findCandidates(kept, lines) names them in a kept file (RuleFileLines.h).
template <class View, class ValueOf, class Notify, class Candidates>
int32_t WalkRuleSource(RuleFile which,
                       const RuleSource& source,
                       const RuleFileTexts& texts,
                       ValueOf valueOf,
                       Notify notify,
                       Candidates findCandidates,
                       ScoreObserver* observer,
                       const ScoreEffects& effects) {
    if (source.IsFolder() && observer == nullptr) {
        KeptFileLines lines(which, source.RulePath(which), source.Folder(), texts, effects, findCandidates);
        return WalkRules<View>(which, lines, valueOf, notify, observer);
    }
    if (source.IsFolder()) {
        FileLines lines(source.RulePath(which), source.Folder(), texts, effects);
        return WalkRules<View>(which, lines, valueOf, notify, observer);
    }
    if (const ReadRuleLines* read = source.Read(); read != nullptr && read->Which() == which) {
        if constexpr (std::is_same_v<View, TSubjectFormatView>) {
            ReadLines<View> lines(read->Lines().size(), read->SubjectRules());
            return WalkRules<View>(which, lines, valueOf, notify, observer);
        } else {
            ReadLines<View> lines(read->Lines().size(), read->SenderRules());
            return WalkRules<View>(which, lines, valueOf, notify, observer);
        }
    }
    MemoryLines lines(source.Lines());
    return WalkRules<View>(which, lines, valueOf, notify, observer);
}

// The value of a subject rule; the owning SubjectRuleValue comes here too.
int32_t SubjectViewValue(const TSubjectFormatView& rule, std::string_view subject, std::string_view upperSubject) {
    return SubjectConditionValue(rule.Condition, rule.CaseMatters, subject, upperSubject, rule.Pattern, rule.Points);
}

// The value of a sender rule; the owning SenderRuleValue comes here too.
int32_t SenderViewValue(const TSenderFormatView& rule, const SenderParts& parts) {
    if (!SenderConditionHolds(rule.UserCondition, rule.CaseMatters, parts.user, parts.upperUser, rule.UserPattern)) {
        return 0;
    }
    if (!SenderConditionHolds(rule.DomainCondition, rule.CaseMatters, parts.domain, parts.upperDomain,
                              rule.DomainPattern)) {
        return 0;
    }
    return rule.Points;
}

// A text that one call makes from a message field; fields are nearly always shorter than this.
using FieldText = SmallText<256>;

// Sets upper to UpperCase(text).
void UpperCaseOf(std::string_view text, FieldText& upper) {
    upper.Append(text);
    UpperCaseInPlace(upper.Data(), upper.Size());
}

}  // namespace

ReadRuleLines::ReadRuleLines(RuleFile which, std::span<const std::string> lines) : which_(which), lines_(lines) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (which_ == RuleFile::Subject) {
            TSubjectFormatView rule;
            if (ParseLine(lines_[i], rule)) {
                subjectRules_.emplace_back(i, rule);
            }
        } else {
            TSenderFormatView rule;
            if (ParseLine(lines_[i], rule)) {
                senderRules_.emplace_back(i, rule);
            }
        }
    }
}

RuleSource RuleSource::InFolder(std::string folder) {
    return RuleSource(std::move(folder), {}, true);
}

RuleSource::RuleSource(std::string folder, std::span<const std::string> lines, bool isFolder)
    : folder_(std::move(folder)), lines_(lines), isFolder_(isFolder) {
    if (isFolder_) {
        subjectPath_ = PathInFolder(folder_, SubjectRulesFileName);
        senderPath_ = PathInFolder(folder_, SenderRulesFileName);
        logPath_ = PathInFolder(folder_, LogFileName);
    }
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    return AddHeld(a, b);
}

int32_t SubjectRuleValue(const TSubjectFormat& rule, std::string_view subject, std::string_view upperSubject) {
    return SubjectViewValue(ToView(rule), subject, upperSubject);
}

std::string_view SenderAddress(std::string_view sender) {
    // The last "<" is the one the client's own address stands behind: a display name, which the
    // sender writes, may hold "<", ">" and whole addresses of others before it.
    const size_t open = sender.rfind('<');
    if (open == std::string_view::npos) {
        return sender;
    }
    const size_t close = sender.find('>', open + 1);
    if (close == std::string_view::npos) {
        return sender.substr(open + 1);
    }
    return sender.substr(open + 1, close - open - 1);
}

void SplitAddress(std::string_view address, std::string_view& user, std::string_view& domain) {
    const size_t at = address.find('@');
    if (at == std::string_view::npos) {
        user = {};
        domain = address;
        return;
    }
    user = address.substr(0, at);
    domain = address.substr(at + 1);
}

int32_t SenderRuleValue(const TSenderFormat& rule, const SenderParts& parts) {
    return SenderViewValue(ToView(rule), parts);
}

PreparedSubject PrepareSubject(std::string_view subject) {
    return {std::string(subject), UpperCase(subject)};
}

PreparedSender PrepareSender(std::string_view sender) {
    PreparedSender prepared;
    prepared.address = SenderAddress(sender);
    std::string_view user;
    std::string_view domain;
    SplitAddress(prepared.address, user, domain);
    prepared.user = user;
    prepared.domain = domain;
    prepared.upperUser = UpperCase(user);
    prepared.upperDomain = UpperCase(domain);
    return prepared;
}

int32_t ScoreSubjectRules(const RuleSource& rules,
                          std::string_view subject,
                          ScoreObserver* observer,
                          const ScoreEffects& effects) {
    FieldText upperText;
    UpperCaseOf(subject, upperText);
    const std::string_view upperSubject = upperText.View();
    return WalkRuleSource<TSubjectFormatView>(
        RuleFile::Subject, rules, kSubjectTexts,
        [&](const TSubjectFormatView& rule) { return SubjectViewValue(rule, subject, upperSubject); },
        [](ScoreObserver& o, size_t lineNumber, const TSubjectFormat& rule, int32_t value) {
            o.SubjectRuleCounted(lineNumber, rule, value);
        },
        [&](const KeptRuleFile& kept, std::vector<uint32_t>& lines) { kept.SubjectCandidates(upperSubject, lines); },
        observer, effects);
}

int32_t ScoreSenderRules(const RuleSource& rules,
                         std::string_view sender,
                         ScoreObserver* observer,
                         const ScoreEffects& effects) {
    const bool appendLog = rules.IsFolder() && effects.appendLog;
    const std::string_view address = SenderAddress(sender);
    if (appendLog) {
        AppendLog(rules.LogPath(), address);
    }

    SenderParts parts;
    SplitAddress(address, parts.user, parts.domain);
    if (appendLog) {
        FieldText partsLine;
        partsLine.Append(parts.user).Append(" . ").Append(parts.domain);
        AppendLog(rules.LogPath(), partsLine.View());
    }
    if (observer != nullptr) {
        observer->SenderCut(address, parts.user, parts.domain);
    }

    FieldText upperUser;
    FieldText upperDomain;
    UpperCaseOf(parts.user, upperUser);
    UpperCaseOf(parts.domain, upperDomain);
    parts.upperUser = upperUser.View();
    parts.upperDomain = upperDomain.View();
    return WalkRuleSource<TSenderFormatView>(
        RuleFile::Sender, rules, kSenderTexts,
        [&](const TSenderFormatView& rule) { return SenderViewValue(rule, parts); },
        [](ScoreObserver& o, size_t lineNumber, const TSenderFormat& rule, int32_t value) {
            o.SenderRuleCounted(lineNumber, rule, value);
        },
        [&](const KeptRuleFile& kept, std::vector<uint32_t>& lines) { kept.SenderCandidates(parts, lines); }, observer,
        effects);
}

MessageScore ScoreMessage(std::string_view subject,
                          const std::function<std::string_view()>& fetchSender,
                          const RuleSource& subjectRules,
                          const RuleSource& senderRules,
                          ScoreObserver* observer,
                          const ScoreEffects& effects) {
    return CombineScores(ScoreSubjectRules(subjectRules, subject, observer, effects),
                         [&] { return ScoreSenderRules(senderRules, fetchSender(), observer, effects); });
}

MessageScore ScoreMessage(std::string_view subject,
                          std::string_view sender,
                          const RuleSource& subjectRules,
                          const RuleSource& senderRules,
                          ScoreObserver* observer,
                          const ScoreEffects& effects) {
    return ScoreMessage(
        subject, [sender] { return sender; }, subjectRules, senderRules, observer, effects);
}

}  // namespace tarvisk
