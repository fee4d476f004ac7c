#include "scoring/uCheck.h"

#include <cerrno>
#include <limits>
#include <optional>
#include <system_error>

#include "rules/LineReader.h"
#include "platform/Platform.h"
#include "rules/TextFile.h"
#include "scoring/uCheckings.h"
#include "scoring/uFunciones.h"

namespace tarvisk {

namespace {

// Rule files are small; a modest buffer reads a typical one in a single call without zeroing a
// large block on every message.
constexpr size_t kRuleFileBufferSize = 16 * 1024;

// What one scorer says to the user about its file.
struct RuleFileTexts {
    std::string_view fileName;
    std::string_view missingWarning;  // the host folder follows it
    std::string_view versionError;
};

// The subject scorer's messages call its file "subjects.rls", although the file it reads is
// subject.rls; users know the messages by these words.
constexpr RuleFileTexts kSubjectTexts{
    SubjectRulesFileName,
    "Fichero subjects.rls no encontrado en ",
    "El fichero de reglas subjects.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima "
    "versi\xF3n",
};

constexpr RuleFileTexts kSenderTexts{
    SenderRulesFileName,
    "Fichero sender.rls no encontrado en ",
    "El fichero de reglas sender.rls tiene una versi\xF3n incorrecta\r\rActualice el plugin a la \xFAltima versi\xF3n",
};

void WarnMissing(const RuleFileTexts& texts, const std::string& folder) {
    std::string text(texts.missingWarning);
    text.append(folder);
    platform::ShowDialog(platform::DialogKind::Warning, text);
}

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

// A copy of the rule that outlives its line, for the observer.
TSubjectFormat Owned(const TSubjectFormatView& rule) {
    return {rule.Condition, std::string(rule.Pattern), rule.CaseMatters, rule.Points};
}

TSenderFormat Owned(const TSenderFormatView& rule) {
    return {rule.UserCondition,   std::string(rule.UserPattern),
            rule.DomainCondition, std::string(rule.DomainPattern),
            rule.CaseMatters,     rule.Points};
}

// Opens the rule file for reading. A missing file is warned about before the error goes on; a file
// that exists but cannot be opened raises without a word.
void OpenRuleFile(const std::string& folder,
                  const std::string& path,
                  const RuleFileTexts& texts,
                  const ScoreEffects& effects,
                  std::optional<InputFile>& file) {
    try {
        file.emplace(path);
    } catch (const std::system_error&) {
        if (effects.showDialogs && !platform::FileExists(path)) {
            WarnMissing(texts, folder);
        }
        throw;
    }
}

// Reads the first line of the rule file. A folder of the file's name opens like a file and fails
// at its first read, so only a failure here asks what the handle is: a folder is warned about as a
// missing file, and a file that fails to read raises without a word.
bool ReadFirstLine(LineReader& reader,
                   const InputFile& file,
                   const std::string& folder,
                   const RuleFileTexts& texts,
                   const ScoreEffects& effects,
                   std::string_view& line) {
    try {
        return reader.Next(line);
    } catch (const std::system_error&) {
        if (!file.IsRegularFile()) {
            if (effects.showDialogs) {
                WarnMissing(texts, folder);
            }
            ThrowFileError(EISDIR, "cannot read", file.Path());
        }
        throw;
    }
}

// Reads the rule file of one scorer and sums the values of its rules. Each line is read into a
// view record that points into the reader's buffer, valid until the next line; valueOf(rule)
// decides it, and notify tells the observer about a line that counted, with an owning record.
template <class View, class ValueOf, class Notify>
int32_t WalkRuleFile(const std::string& folder,
                     const RuleFileTexts& texts,
                     ValueOf valueOf,
                     Notify notify,
                     ScoreObserver* observer,
                     const ScoreEffects& effects) {
    std::string path = folder;
    path.append(texts.fileName);
    std::optional<InputFile> file;
    OpenRuleFile(folder, path, texts, effects, file);
    LineReader reader(*file, kRuleFileBufferSize);

    std::string_view line;
    size_t lineNumber = 0;
    if (ReadFirstLine(reader, *file, folder, texts, effects, line)) {
        ++lineNumber;
        if (line != RulesFileHeader && effects.showDialogs) {
            platform::ShowDialog(platform::DialogKind::Error, texts.versionError);
        }
    }

    View rule;
    int32_t sum = 0;
    bool reachedLimit = false;
    for (;;) {
        if (sum >= SpamScoreLimit) {
            reachedLimit = true;
            break;
        }
        if (!reader.Next(line)) {
            break;
        }
        ++lineNumber;
        if (!ParseLine(line, rule)) {
            continue;
        }
        const int32_t value = valueOf(rule);
        if (value != 0 && observer != nullptr) {
            notify(*observer, path, lineNumber, Owned(rule), value);
        }
        sum = AddHeld(sum, value);
    }
    file->Close();
    if (observer != nullptr) {
        observer->WalkEnded(path, lineNumber, reachedLimit, sum);
    }
    return sum;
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

}  // namespace

int32_t SaturatingAdd(int32_t a, int32_t b) {
    return AddHeld(a, b);
}

int32_t SubjectRuleValue(const TSubjectFormat& rule, std::string_view subject, std::string_view upperSubject) {
    return SubjectViewValue({rule.Condition, rule.Pattern, rule.CaseMatters, rule.Points}, subject, upperSubject);
}

std::string_view SenderAddress(std::string_view sender) {
    const size_t open = sender.find('<');
    if (open == std::string_view::npos) {
        return sender;
    }
    const size_t close = sender.find('>');
    if (close == std::string_view::npos) {
        return sender.substr(open + 1);
    }
    if (close <= open) {
        return {};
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
    return SenderViewValue(
        {rule.UserCondition, rule.UserPattern, rule.DomainCondition, rule.DomainPattern, rule.CaseMatters, rule.Points},
        parts);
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

int32_t ScoreSubject(std::string_view subject, ScoreObserver* observer, const ScoreEffects& effects) {
    return ScoreSubjectInFolder(HostFolder(), subject, observer, effects);
}

int32_t ScoreSender(std::string_view sender, ScoreObserver* observer, const ScoreEffects& effects) {
    return ScoreSenderInFolder(HostFolder(), sender, observer, effects);
}

int32_t ScoreSubjectInFolder(const std::string& folder,
                             std::string_view subject,
                             ScoreObserver* observer,
                             const ScoreEffects& effects) {
    const std::string upperSubject = UpperCase(subject);
    return WalkRuleFile<TSubjectFormatView>(
        folder, kSubjectTexts,
        [&](const TSubjectFormatView& rule) { return SubjectViewValue(rule, subject, upperSubject); },
        [](ScoreObserver& o, const std::string& path, size_t lineNumber, const TSubjectFormat& rule, int32_t value) {
            o.SubjectRuleCounted(path, lineNumber, rule, value);
        },
        observer, effects);
}

int32_t ScoreSenderInFolder(const std::string& folder,
                            std::string_view sender,
                            ScoreObserver* observer,
                            const ScoreEffects& effects) {
    const std::string_view address = SenderAddress(sender);
    if (effects.appendLog) {
        AppendLog(folder, address);
    }

    SenderParts parts;
    SplitAddress(address, parts.user, parts.domain);
    if (effects.appendLog) {
        std::string partsLine;
        partsLine.reserve(parts.user.size() + parts.domain.size() + 3);
        partsLine.append(parts.user).append(" . ").append(parts.domain);
        AppendLog(folder, partsLine);
    }

    const std::string upperUser = UpperCase(parts.user);
    const std::string upperDomain = UpperCase(parts.domain);
    parts.upperUser = upperUser;
    parts.upperDomain = upperDomain;
    return WalkRuleFile<TSenderFormatView>(
        folder, kSenderTexts, [&](const TSenderFormatView& rule) { return SenderViewValue(rule, parts); },
        [](ScoreObserver& o, const std::string& path, size_t lineNumber, const TSenderFormat& rule, int32_t value) {
            o.SenderRuleCounted(path, lineNumber, rule, value);
        },
        observer, effects);
}

}  // namespace tarvisk
