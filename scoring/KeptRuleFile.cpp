#include "scoring/KeptRuleFile.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "rules/LineReader.h"
#include "rules/RuleFileReader.h"
#include "scoring/ScoreParts.h"
#include "scoring/uFunciones.h"

namespace tarvisk {

namespace {

constexpr char kEndOfData = '\x1A';

// The bytes read from a file as a source for the line reader; atEnd tells that they are all the
// file holds, so that a last line without a line end is whole.
class ReadBytes final : public ByteSource {
  public:
    ReadBytes(std::string_view bytes, bool atEnd) : bytes_(bytes), atEnd_(atEnd) {}
    size_t Read(char* buffer, size_t size) override {
        const size_t n = std::min(size, bytes_.size() - at_);
        std::copy_n(bytes_.data() + at_, n, buffer);
        at_ += n;
        return n;
    }
    bool AtEnd() const override { return atEnd_ && at_ == bytes_.size(); }

  private:
    std::string_view bytes_;
    bool atEnd_;
    size_t at_ = 0;
};

// How a rule stage can hold: never (it adds nothing), only where its pattern occurs in the text
// (it can be filed under the pattern), or in ways that no pattern tells (it is always a candidate).
enum class Stage { Never, WherePatternOccurs, Open };

// A stage's kind from its condition's entry in the table (rules/RuleFormat.h), by two of its facts:
// its pattern's place, and whether it never holds on an empty pattern. A number outside the table
// never holds. A condition without a place is open whatever its pattern: notStartsWith and
// notEndsWith never hold on an empty one either, but the index files by place alone and leaves
// them to their evaluators. A condition with a place holds only where its pattern occurs, and on an
// empty pattern either never (Contains, ContainsWord, StartsWith) or in ways no pattern tells
// (Equals matches the empty text, EndsWith every text).
Stage StageOf(const ConditionInfo* info, std::string_view pattern) {
    if (info == nullptr) {
        return Stage::Never;
    }
    if (info->place == PatternPlace::None) {
        return Stage::Open;
    }
    if (pattern.empty()) {
        return info->neverHoldsOnEmptyPattern ? Stage::Never : Stage::Open;
    }
    return Stage::WherePatternOccurs;
}

}  // namespace

void KeptRuleFile::KeyedLines::Add(std::string_view pattern, uint32_t line) {
    filed_.emplace_back(search_.Add(UpperCase(pattern)), line);
}

void KeptRuleFile::KeyedLines::Finish() {
    search_.Finish();
    begin_.assign(search_.KeyCount() + 1, 0);
    for (const auto& [key, line] : filed_) {
        ++begin_[key + 1];
    }
    for (size_t k = 1; k < begin_.size(); ++k) {
        begin_[k] += begin_[k - 1];
    }
    lines_.resize(filed_.size());
    std::vector<uint32_t> next(begin_.begin(), begin_.end() - 1);
    for (const auto& [key, line] : filed_) {
        lines_[next[key]++] = line;
    }
    filed_.clear();
    filed_.shrink_to_fit();
}

void KeptRuleFile::KeyedLines::Find(std::string_view upperText, std::vector<uint32_t>& out) const {
    if (search_.KeyCount() == 0) {
        return;
    }
    std::vector<uint32_t> keys;
    search_.FindIn(upperText, [&keys](uint32_t key) { keys.push_back(key); });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (uint32_t key : keys) {
        out.insert(out.end(), lines_.data() + begin_[key], lines_.data() + begin_[key + 1]);
    }
}

uint32_t KeptRuleFile::AddLine(std::string_view line, size_t end) {
    lines_.push_back({line, end});
    return static_cast<uint32_t>(lines_.size() - 1);
}

void KeptRuleFile::AddSubjectRule(std::string_view line, size_t end) {
    TSubjectFormatView rule;
    if (!ParseSubjectLine(line, rule) || rule.Points == 0) {
        return;
    }
    switch (StageOf(SubjectConditionInfo(rule.Condition), rule.Pattern)) {
        case Stage::Never:
            return;
        case Stage::WherePatternOccurs:
            subject_.Add(rule.Pattern, AddLine(line, end));
            return;
        case Stage::Open:
            always_.push_back(AddLine(line, end));
            return;
    }
}

void KeptRuleFile::AddSenderRule(std::string_view line, size_t end) {
    TSenderFormatView rule;
    if (!ParseSenderLine(line, rule) || rule.Points == 0) {
        return;
    }
    const Stage user = StageOf(SenderConditionInfo(rule.UserCondition), rule.UserPattern);
    const Stage domain = StageOf(SenderConditionInfo(rule.DomainCondition), rule.DomainPattern);
    if (user == Stage::Never || domain == Stage::Never) {
        return;
    }
    const uint32_t index = AddLine(line, end);
    if (user == Stage::WherePatternOccurs) {
        user_.Add(rule.UserPattern, index);
    } else if (domain == Stage::WherePatternOccurs) {
        domain_.Add(rule.DomainPattern, index);
    } else {
        always_.push_back(index);
    }
}

std::shared_ptr<const KeptRuleFile> KeptRuleFile::Build(RuleFile which, std::string bytes, bool wholeFile) {
    std::shared_ptr<KeptRuleFile> kept(new KeptRuleFile());
    kept->bytes_ = platform::LargeBlock(bytes);
    const std::string_view data = kept->bytes_.View();
    ReadBytes source(data, wholeFile);
    LineReader reader(source);

    // A line counts only when its line end is among the bytes, or the bytes run to the end.
    const auto complete = [&](size_t end) { return wholeFile || (end > 0 && data[end - 1] == '\n'); };
    std::string_view line;
    size_t start = 0;
    if (reader.Next(line)) {
        if (!complete(reader.Offset())) {
            return nullptr;
        }
        kept->hasFirstLine_ = true;
        kept->firstLineEnd_ = reader.Offset();
        kept->firstLineIsHeader_ = IsRulesFileHeader(line);
        start = reader.Offset();
    } else if (!wholeFile && reader.Offset() == data.size()) {
        return nullptr;
    }
    kept->linesEnd_ = start;
    for (;;) {
        if (!kept->hasFirstLine_ || !reader.Next(line)) {
            if (reader.Offset() < data.size() && data[reader.Offset()] == kEndOfData) {
                kept->end_ = End::Mark;
                kept->markOffset_ = reader.Offset();
            } else {
                kept->end_ = wholeFile ? End::File : End::Unknown;
            }
            break;
        }
        const size_t end = reader.Offset();
        if (!complete(end)) {
            kept->end_ = End::Unknown;
            break;
        }
        // The line stands in the bytes as read unless the reader dropped lone CRs from it.
        size_t lineEnd = end;
        if (lineEnd > start && data[lineEnd - 1] == '\n') {
            --lineEnd;
            if (lineEnd > start && data[lineEnd - 1] == '\r') {
                --lineEnd;
            }
        }
        std::string_view text = line;
        if (line.size() == lineEnd - start) {
            text = std::string_view(data).substr(start, line.size());
        } else {
            text = kept->copies_.emplace_back(line);
        }
        if (which == RuleFile::Subject) {
            kept->AddSubjectRule(text, end);
        } else {
            kept->AddSenderRule(text, end);
        }
        kept->linesEnd_ = end;
        start = end;
    }
    kept->subject_.Finish();
    kept->user_.Finish();
    kept->domain_.Finish();
    return kept;
}

void KeptRuleFile::Merge(std::vector<uint32_t>& out, const std::vector<uint32_t>& always) {
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (always.empty()) {
        return;
    }
    std::vector<uint32_t> merged;
    merged.reserve(out.size() + always.size());
    std::set_union(out.begin(), out.end(), always.begin(), always.end(), std::back_inserter(merged));
    out.swap(merged);
}

void KeptRuleFile::SubjectCandidates(std::string_view upperSubject, std::vector<uint32_t>& out) const {
    out.clear();
    subject_.Find(upperSubject, out);
    Merge(out, always_);
}

void KeptRuleFile::SenderCandidates(const SenderParts& parts, std::vector<uint32_t>& out) const {
    out.clear();
    user_.Find(parts.upperUser, out);
    domain_.Find(parts.upperDomain, out);
    Merge(out, always_);
}

}  // namespace tarvisk
