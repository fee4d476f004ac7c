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

void KeptRuleFile::KeyedLines::Add(std::string_view pattern, uint32_t line, size_t lineBytes) {
    keys_.append(UpperCase(pattern.substr(0, kMostKeyBytes)));
    keyEnds_.push_back(static_cast<uint32_t>(keys_.size()));
    filed_.push_back(line);
    lineBytes_ += lineBytes;
}

void KeptRuleFile::KeyedLines::Finish() {
    const std::vector<uint32_t> numbers = search_.Build(std::exchange(keys_, {}), std::exchange(keyEnds_, {}),
                                                        std::max(kLeastStates, lineBytes_ / kLineBytesPerState));
    begin_.assign(search_.KeyCount() + 1, 0);
    for (const uint32_t key : numbers) {
        ++begin_[key + 1];
    }
    for (size_t k = 1; k < begin_.size(); ++k) {
        begin_[k] += begin_[k - 1];
    }
    lines_.resize(filed_.size());
    std::vector<uint32_t> next(begin_.begin(), begin_.end() - 1);
    for (size_t i = 0; i < filed_.size(); ++i) {
        lines_[next[numbers[i]]++] = filed_[i];
    }
    std::vector<uint32_t>().swap(filed_);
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

uint32_t KeptRuleFile::AddLine(std::string_view text, size_t start, size_t end, bool asRead) {
    if (asRead) {
        lines_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
    } else {
        lines_.push_back({kCopied | static_cast<uint32_t>(copies_.size()), static_cast<uint32_t>(end)});
        copies_.emplace_back(text);
    }
    return static_cast<uint32_t>(lines_.size() - 1);
}

KeptRuleFile::Line KeptRuleFile::LineAt(uint32_t index) const {
    const KeptLine& kept = lines_[index];
    if ((kept.start & kCopied) != 0) {
        return {copies_[kept.start & ~kCopied], kept.end};
    }
    // The line ends with LF, CR LF, or the end of the whole file.
    const std::string_view data = bytes_.View();
    size_t end = kept.end;
    if (end > kept.start && data[end - 1] == '\n') {
        --end;
        if (end > kept.start && data[end - 1] == '\r') {
            --end;
        }
    }
    return {data.substr(kept.start, end - kept.start), kept.end};
}

void KeptRuleFile::AddSubjectRule(std::string_view line, size_t start, size_t end, bool asRead) {
    TSubjectFormatView rule;
    if (!ParseSubjectLine(line, rule) || rule.Points == 0) {
        return;
    }
    switch (StageOf(SubjectConditionInfo(rule.Condition), rule.Pattern)) {
        case Stage::Never:
            return;
        case Stage::WherePatternOccurs:
            subject_.Add(rule.Pattern, AddLine(line, start, end, asRead), end - start);
            return;
        case Stage::Open:
            always_.push_back(AddLine(line, start, end, asRead));
            return;
    }
}

void KeptRuleFile::AddSenderRule(std::string_view line, size_t start, size_t end, bool asRead) {
    TSenderFormatView rule;
    if (!ParseSenderLine(line, rule) || rule.Points == 0) {
        return;
    }
    const Stage user = StageOf(SenderConditionInfo(rule.UserCondition), rule.UserPattern);
    const Stage domain = StageOf(SenderConditionInfo(rule.DomainCondition), rule.DomainPattern);
    if (user == Stage::Never || domain == Stage::Never) {
        return;
    }
    const uint32_t index = AddLine(line, start, end, asRead);
    if (user == Stage::WherePatternOccurs) {
        user_.Add(rule.UserPattern, index, end - start);
    } else if (domain == Stage::WherePatternOccurs) {
        domain_.Add(rule.DomainPattern, index, end - start);
    } else {
        always_.push_back(index);
    }
}

std::shared_ptr<const KeptRuleFile> KeptRuleFile::Build(RuleFile which, std::string bytes, bool wholeFile) {
    if (bytes.size() >= kCopied) {
        return nullptr;  // offsets are kept in 31 bits
    }
    std::shared_ptr<KeptRuleFile> kept(new KeptRuleFile());
    kept->bytes_ = platform::LargeBlock(bytes);
    std::string().swap(bytes);  // the index is built beside the kept copy alone
    const std::string_view data = kept->bytes_.View();
    // A record for every line at the most, so that the records grow by no chain of copies.
    kept->lines_.reserve(static_cast<size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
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
        const bool asRead = line.size() == lineEnd - start;
        if (which == RuleFile::Subject) {
            kept->AddSubjectRule(line, start, end, asRead);
        } else {
            kept->AddSenderRule(line, start, end, asRead);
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
