// The two scorers: a message's subject against subject.rls and its sender against sender.rls.
//
// Each scorer reads its file afresh on every call from the host folder, warns when the file is
// missing, reports a first line that is not RulesFileHeader, and adds up the values of the rule
// lines in file order until the file ends or the sum reaches SpamScoreLimit; the test comes before
// each line, so lines after that point are never read. Sums saturate at the bounds of int32_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rules/RuleFormat.h"

namespace tarvisk {

inline constexpr int32_t SpamScoreLimit = 100;

inline constexpr std::string_view SubjectRulesFileName{"subject.rls"};
inline constexpr std::string_view SenderRulesFileName{"sender.rls"};

// Hears how a scorer walks its rule file; the plug-in passes none. Line numbers count from 1, the
// header being line 1.
class ScoreObserver {
  public:
    virtual ~ScoreObserver() = default;
    // A subject rule line whose value was not 0.
    virtual void SubjectRuleCounted(const std::string& path,
                                    size_t lineNumber,
                                    const TSubjectFormat& rule,
                                    int32_t value) = 0;
    // A sender rule line whose value was not 0.
    virtual void SenderRuleCounted(const std::string& path,
                                   size_t lineNumber,
                                   const TSenderFormat& rule,
                                   int32_t value) = 0;
    // The walk is over: linesRead lines were read, and reachedLimit tells whether it stopped at
    // SpamScoreLimit rather than at the end of the file.
    virtual void WalkEnded(const std::string& path, size_t linesRead, bool reachedLimit, int32_t sum) = 0;
};

// What a scoring run does besides scoring. The plug-in always logs the sender and always speaks to
// the user; a tool that scores beside the plug-in only to explain its score turns both off, so that
// the user's log is not doubled and every warning is shown once, by the plug-in.
struct ScoreEffects {
    bool appendLog = true;
    bool showDialogs = true;
};

// a + b, held at the bounds of int32_t instead of wrapping.
int32_t SaturatingAdd(int32_t a, int32_t b);

// The value of one subject rule for a subject and its upper-cased copy: the rule's points when its
// condition holds, 0 when it does not or when the condition number names no subject condition.
int32_t SubjectRuleValue(const TSubjectFormat& rule, std::string_view subject, std::string_view upperSubject);

// The parts of a sender address that sender rules look at.
struct SenderParts {
    std::string_view user;
    std::string_view domain;
    std::string_view upperUser;
    std::string_view upperDomain;
};

// The address in a sender text: the bytes after its first "<" up to its first ">" (empty when that
// ">" does not follow the "<"), everything after the "<" when there is no ">", the whole text when
// there is no "<".
std::string_view SenderAddress(std::string_view sender);

// Splits an address at its first "@" into user and domain; without "@" the user is empty and the
// domain is the whole address.
void SplitAddress(std::string_view address, std::string_view& user, std::string_view& domain);

// The value of one sender rule: its points when the user condition holds (0, "No Condition",
// always holds) and then the domain condition holds too; 0 otherwise, and for any condition number
// outside the sender table. Each stage is decided by whether its condition holds, not by the sign
// of a value, so a rule with negative points still needs both conditions.
int32_t SenderRuleValue(const TSenderFormat& rule, const SenderParts& parts);

// A subject with its upper-cased copy, made once for every rule it is scored on, as ScoreSubject
// makes them; for scoring rules that are not in a file.
struct PreparedSubject {
    std::string text;
    std::string upper;
};
PreparedSubject PrepareSubject(std::string_view subject);

// A sender text cut as ScoreSender cuts it: its address, the address's user and domain parts, and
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

// Scores subject against subject.rls in HostFolder. Raises std::system_error when the file cannot
// be opened or read.
int32_t ScoreSubject(std::string_view subject, ScoreObserver* observer = nullptr, const ScoreEffects& effects = {});

// Logs the sender's address and its two parts, then scores it against sender.rls in HostFolder.
// Raises std::system_error when the log cannot be written or the file cannot be opened or read.
int32_t ScoreSender(std::string_view sender, ScoreObserver* observer = nullptr, const ScoreEffects& effects = {});

// ScoreSubject and ScoreSender on the files of a given folder (ending with a path separator).
int32_t ScoreSubjectInFolder(const std::string& folder,
                             std::string_view subject,
                             ScoreObserver* observer = nullptr,
                             const ScoreEffects& effects = {});
int32_t ScoreSenderInFolder(const std::string& folder,
                            std::string_view sender,
                            ScoreObserver* observer = nullptr,
                            const ScoreEffects& effects = {});

}  // namespace tarvisk
