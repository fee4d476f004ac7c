#include "rules/RuleFormat.h"

#include "rules/ByteSearch.h"

namespace tarvisk {

namespace {

constexpr uint64_t kMaxFieldValue = kMostPoints;

// A condition or points field: one or more digits, value at most 2147483647.
bool ParseNumericField(std::string_view field, int32_t& value) {
    if (field.empty()) {
        return false;
    }
    // Nine digits or fewer stay below the limit, so only a longer field tests it at every digit.
    const bool mayPassLimit = field.size() > 9;
    uint64_t result = 0;
    for (char c : field) {
        const auto digit = static_cast<unsigned char>(c - '0');
        if (digit > 9) {
            return false;
        }
        result = result * 10 + digit;
        if (mayPassLimit && result > kMaxFieldValue) {
            return false;
        }
    }
    value = static_cast<int32_t>(result);
    return true;
}

// The points field: a numeric field with one optional leading minus sign.
bool ParsePointsField(std::string_view field, int32_t& value) {
    const bool negative = !field.empty() && field.front() == '-';
    if (negative) {
        field.remove_prefix(1);
    }
    if (!ParseNumericField(field, value)) {
        return false;
    }
    if (negative) {
        value = -value;
    }
    return true;
}

// Cuts fields off the front of a line, one separator at a time.
class FieldCutter {
  public:
    explicit FieldCutter(std::string_view line) : rest_(line) {}

    // The next field up to the first separator; false when no separator is left.
    bool Next(std::string_view& field) {
        const char* const begin = rest_.data();
        const char* const end = begin + rest_.size();
        const char* const at = FindSeparator(begin, end);
        if (at == end) {
            return false;
        }
        field = std::string_view(begin, static_cast<size_t>(at - begin));
        rest_.remove_prefix(field.size() + FieldSeparator.size());
        return true;
    }

    // A condition field: one or more digits with a value of at most 2147483647, then a separator.
    //
    // This and the two below read the field where it stands instead of searching for its end:
    // the first byte that is no digit must begin the separator, since a field whose end lies
    // further on holds that byte and is no number; so they accept exactly the fields that Next
    // followed by the field's test accepts.
    bool NextNumber(int32_t& value) {
        uint64_t result = 0;
        size_t length = 0;
        for (; length < rest_.size(); ++length) {
            const auto digit = static_cast<unsigned char>(rest_[length] - '0');
            if (digit > 9) {
                break;
            }
            result = result * 10 + digit;
            if (result > kMaxFieldValue) {
                return false;
            }
        }
        if (length == 0 || !DropFieldOf(length)) {
            return false;
        }
        value = static_cast<int32_t>(result);
        return true;
    }

    // The reserved field: digits only, or empty, then a separator.
    bool NextDigits() {
        size_t length = 0;
        while (length < rest_.size() && rest_[length] >= '0' && rest_[length] <= '9') {
            ++length;
        }
        return DropFieldOf(length);
    }

    // A case flag field, true when it is the one byte "1". The writer writes one byte, which is
    // taken without a search: when the field's first byte does not begin a separator, a separator
    // right after it is the first. Any other field is cut like the rest.
    bool NextFlag(bool& flag) {
        if (rest_.size() > FieldSeparator.size() && rest_[0] != FieldSeparator[0] && SeparatorAt(1)) {
            flag = rest_[0] == '1';
            rest_.remove_prefix(1 + FieldSeparator.size());
            return true;
        }
        std::string_view field;
        if (!Next(field)) {
            return false;
        }
        flag = field == "1";
        return true;
    }

    // The last field: everything that is left, further separators included.
    std::string_view Rest() const { return rest_; }

  private:
    // Whether a separator begins at offset at of what is left.
    bool SeparatorAt(size_t at) const {
        if (at + FieldSeparator.size() > rest_.size()) {
            return false;
        }
        const char* const bytes = rest_.data() + at;
        return bytes[0] == FieldSeparator[0] && bytes[1] == FieldSeparator[1] && bytes[2] == FieldSeparator[2];
    }

    // Drops a field of length bytes and the separator after it; false when no separator follows.
    // With no separator in the field's own bytes, the one after them is the first.
    bool DropFieldOf(size_t length) {
        if (!SeparatorAt(length)) {
            return false;
        }
        rest_.remove_prefix(length + FieldSeparator.size());
        return true;
    }

    std::string_view rest_;
};

}  // namespace

bool IsAllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool ParseSubjectLine(std::string_view line, TSubjectFormatView& rule) {
    FieldCutter fields(line);
    if (!fields.NextNumber(rule.Condition) || !fields.Next(rule.Pattern) || !fields.NextFlag(rule.CaseMatters)) {
        return false;
    }
    return ParsePointsField(fields.Rest(), rule.Points);
}

bool ParseSenderLine(std::string_view line, TSenderFormatView& rule) {
    FieldCutter fields(line);
    if (!fields.NextNumber(rule.UserCondition) || !fields.Next(rule.UserPattern) ||
        !fields.NextNumber(rule.DomainCondition) || !fields.Next(rule.DomainPattern) ||
        !fields.NextFlag(rule.CaseMatters) || !fields.NextDigits()) {
        return false;
    }
    return ParsePointsField(fields.Rest(), rule.Points);
}

// The owning readers are the view readers plus a copy, so both accept the same lines.
bool ParseSubjectLine(std::string_view line, TSubjectFormat& rule) {
    TSubjectFormatView view;
    if (!ParseSubjectLine(line, view)) {
        return false;
    }
    rule = ToOwned(view);
    return true;
}

bool ParseSenderLine(std::string_view line, TSenderFormat& rule) {
    TSenderFormatView view;
    if (!ParseSenderLine(line, view)) {
        return false;
    }
    rule = ToOwned(view);
    return true;
}

std::vector<std::string_view> ConditionNames(std::span<const ConditionInfo> conditions) {
    std::vector<std::string_view> names;
    names.reserve(conditions.size());
    for (const ConditionInfo& condition : conditions) {
        names.push_back(condition.name);
    }
    return names;
}

void SubjectConditionName(int32_t number, std::string& name) {
    if (const ConditionInfo* info = SubjectConditionInfo(number)) {
        name.assign(info->name);
    }
}

int32_t SubjectConditionNumber(std::string_view name) {
    // The last entry, "IsUpperCase", is not looked up: every unknown text gives it anyway.
    for (const ConditionInfo& condition : std::span(kSubjectConditions).first(std::size(kSubjectConditions) - 1)) {
        if (condition.name == name) {
            return condition.number;
        }
    }
    return kSubjectIsUpperCase;
}

void SenderConditionName(int32_t number, std::string& name) {
    if (const ConditionInfo* info = SenderConditionInfo(number)) {
        name.assign(info->name);
    }
}

int32_t SenderConditionNumber(std::string_view name) {
    for (const ConditionInfo& condition : std::span(kSenderConditions).first(std::size(kSenderConditions) - 1)) {
        if (condition.name == name) {
            return condition.number;
        }
    }
    return kSenderIsUpperCase;
}

std::string FormatSubjectLine(int32_t condition, std::string_view pattern, bool caseMatters, std::string_view points) {
    // Sized once: a pattern may be megabytes, and growing would hold it twice.
    const std::string number = std::to_string(condition);
    std::string line;
    line.reserve(number.size() + pattern.size() + 1 + points.size() + 3 * FieldSeparator.size());
    line.append(number);
    line.append(FieldSeparator).append(pattern);
    line.append(FieldSeparator).append(caseMatters ? "1" : "0");
    line.append(FieldSeparator).append(points);
    return line;
}

std::string FormatSenderLine(int32_t userCondition,
                             std::string_view userPattern,
                             int32_t domainCondition,
                             std::string_view domainPattern,
                             bool caseMatters,
                             std::string_view points) {
    const std::string userNumber = std::to_string(userCondition);
    const std::string domainNumber = std::to_string(domainCondition);
    std::string line;
    line.reserve(userNumber.size() + userPattern.size() + domainNumber.size() + domainPattern.size() + 1 +
                 points.size() + 6 * FieldSeparator.size());
    line.append(userNumber);
    line.append(FieldSeparator).append(userPattern);
    line.append(FieldSeparator).append(domainNumber);
    line.append(FieldSeparator).append(domainPattern);
    line.append(FieldSeparator).append(caseMatters ? "1" : "0");
    line.append(FieldSeparator);  // reserved field, always written empty
    line.append(FieldSeparator).append(points);
    return line;
}

}  // namespace tarvisk
