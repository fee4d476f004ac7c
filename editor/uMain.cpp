#include "editor/uMain.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "rules/LineReader.h"
#include "rules/RuleFormat.h"
#include "editor/SpinText.h"
#include "editor/uFunciones.h"

namespace tarvisk::editor {

namespace {

// The file name without the "./" in front, as the warning names it.
std::string_view FileName(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A number without a name shows as itself, so the user sees what the file holds.
std::string SubjectCell(int32_t condition) {
    std::string name = std::to_string(condition);
    SubjectConditionName(condition, name);
    return name;
}

std::string SenderCell(int32_t condition) {
    std::string name = std::to_string(condition);
    SenderConditionName(condition, name);
    return name;
}

// Applies the Kill box to its points box: checked locks the box at the most points there are.
void ApplyKill(const CheckBox& kill, SpinEdit& points) {
    if (kill.Checked()) {
        points.SetText(std::to_string(kPointsMax));
        points.SetEnabled(false);
    } else {
        points.SetEnabled(true);
    }
}

}  // namespace

TfrmMain::TfrmMain(const TfrmMainControls& controls, FileStore& files) : c_(controls), files_(files) {}

template <typename Body>
void TfrmMain::Guarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        c_.application.ShowError(error.what());
    }
}

template <typename FillRow>
void TfrmMain::LoadRuleFile(std::string_view path, FillRow fillRow) {
    const std::string file(path);
    if (!files_.Exists(file)) {
        WriteFileReplacing(files_, file, {std::string(RulesFileHeader)});
        return;
    }
    std::unique_ptr<ByteSource> in = files_.OpenForReading(file);
    LineReader reader(*in);
    std::string_view line;
    if (!reader.Next(line) || line != RulesFileHeader) {
        in.reset();
        c_.application.ShowWarning(std::string(FileName(path)) +
                                   ": File version it's incorrect, please update program or file");
        return;
    }
    int32_t count = 0;
    while (reader.Next(line)) {
        if (line.empty()) {
            continue;
        }
        // The row is filled only once the line is known to be a rule, so rejected lines leave no gap.
        if (fillRow(line, count + 1)) {
            ++count;
        }
    }
}

template <typename FormatRow>
void TfrmMain::SaveRuleFile(std::string_view path, const StringGrid& grid, FormatRow formatRow) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(grid.RowCount()));
    lines.emplace_back(RulesFileHeader);
    for (int32_t row = 1; row < grid.RowCount(); ++row) {
        lines.push_back(formatRow(row));
    }
    const std::string file(path);
    try {
        WriteFileReplacing(files_, file, lines);
    } catch (const std::exception& error) {
        throw std::runtime_error(file + " was not saved and keeps its previous content: " + error.what());
    }
}

void TfrmMain::FormCreate() {
    Guarded([this] {
        TSubjectFormat subject;
        LoadRuleFile(kSubjectFilePath, [&](std::string_view line, int32_t row) {
            if (!ParseSubjectLine(line, subject)) {
                return false;
            }
            StringGrid& grid = c_.gridAsunto;
            grid.SetRowCount(row + 1);
            grid.SetCell(0, row, SubjectCell(subject.Condition));
            grid.SetCell(1, row, subject.Pattern);
            grid.SetCell(2, row, BoolToYN(subject.CaseMatters));
            grid.SetCell(3, row, std::to_string(subject.Points));
            return true;
        });
        TSenderFormat sender;
        LoadRuleFile(kSenderFilePath, [&](std::string_view line, int32_t row) {
            if (!ParseSenderLine(line, sender)) {
                return false;
            }
            StringGrid& grid = c_.gridSender;
            grid.SetRowCount(row + 1);
            grid.SetCell(0, row, SenderCell(sender.UserCondition));
            grid.SetCell(1, row, sender.UserPattern);
            grid.SetCell(2, row, SenderCell(sender.DomainCondition));
            grid.SetCell(3, row, sender.DomainPattern);
            grid.SetCell(4, row, BoolToYN(sender.CaseMatters));
            grid.SetCell(5, row, std::to_string(sender.Points));
            return true;
        });
    });
}

void TfrmMain::btnSaveClick() {
    Guarded([this] {
        const StringGrid& subject = c_.gridAsunto;
        SaveRuleFile(kSubjectFilePath, subject, [&](int32_t row) { return SubjectRowLine(subject, row); });
        const StringGrid& sender = c_.gridSender;
        SaveRuleFile(kSenderFilePath, sender, [&](int32_t row) { return SenderRowLine(sender, row); });
    });
}

void TfrmMain::gridAsuntoClick() {
    Guarded([this] {
        const StringGrid& grid = c_.gridAsunto;
        const int32_t row = grid.Row();
        c_.cmbAsunto.SetItemIndex(SubjectConditionNumber(grid.Cell(0, row)) - 1);
        c_.txtAsunto.SetText(grid.Cell(1, row));
        c_.chkAsuntoMay.SetChecked(YNToBool(grid.Cell(2, row)));
        c_.speAsunto.SetText(grid.Cell(3, row));
    });
}

void TfrmMain::gridSenderClick() {
    Guarded([this] {
        const StringGrid& grid = c_.gridSender;
        const int32_t row = grid.Row();
        c_.cmbSenderUser.SetItemIndex(SenderConditionNumber(grid.Cell(0, row)));
        c_.txtSenderUser.SetText(grid.Cell(1, row));
        c_.cmbSenderDomain.SetItemIndex(SenderConditionNumber(grid.Cell(2, row)));
        c_.txtSenderDomain.SetText(grid.Cell(3, row));
        c_.chkSenderMay.SetChecked(YNToBool(grid.Cell(4, row)));
        c_.speSender.SetText(grid.Cell(5, row));
    });
}

bool TfrmMain::EditedSubjectRow(std::string (&cells)[kSubjectColumns]) const {
    cells[0] = c_.cmbAsunto.Text();
    if (cells[0].empty()) {
        return false;
    }
    cells[1] = c_.txtAsunto.Text();
    cells[2] = BoolToYN(c_.chkAsuntoMay.Checked());
    cells[3] = c_.speAsunto.Text();
    return true;
}

bool TfrmMain::EditedSenderRow(std::string (&cells)[kSenderColumns]) const {
    cells[0] = c_.cmbSenderUser.Text();
    cells[2] = c_.cmbSenderDomain.Text();
    if (cells[0].empty() || cells[2].empty()) {
        return false;
    }
    cells[1] = c_.txtSenderUser.Text();
    cells[3] = c_.txtSenderDomain.Text();
    cells[4] = BoolToYN(c_.chkSenderMay.Checked());
    cells[5] = c_.speSender.Text();
    return true;
}

namespace {

template <size_t N>
void FillRow(StringGrid& grid, int32_t row, const std::string (&cells)[N]) {
    for (size_t col = 0; col < N; ++col) {
        grid.SetCell(static_cast<int32_t>(col), row, cells[col]);
    }
}

}  // namespace

template <typename PickRow>
void TfrmMain::StoreEditedRow(PickRow pickRow) {
    auto store = [&pickRow](StringGrid& grid, const auto& cells) {
        const int32_t row = pickRow(grid);
        if (row >= 0) {
            FillRow(grid, row, cells);
        }
    };
    if (c_.pestanyas.ActivePageIndex() == kSubjectPage) {
        std::string cells[kSubjectColumns];
        if (EditedSubjectRow(cells)) {
            store(c_.gridAsunto, cells);
        }
    } else if (c_.pestanyas.ActivePageIndex() == kSenderPage) {
        std::string cells[kSenderColumns];
        if (EditedSenderRow(cells)) {
            store(c_.gridSender, cells);
        }
    }
}

void TfrmMain::btnAddClick() {
    Guarded([this] {
        StoreEditedRow([](StringGrid& grid) {
            const int32_t row = grid.RowCount();
            grid.SetRowCount(row + 1);
            return row;
        });
    });
}

void TfrmMain::btnModifyClick() {
    Guarded([this] {
        StoreEditedRow([](const StringGrid& grid) {
            const int32_t row = grid.Row();
            return row >= 1 && row < grid.RowCount() ? row : -1;
        });
    });
}

void TfrmMain::btnDelClick() {
    Guarded([this] {
        if (c_.pestanyas.ActivePageIndex() == kSubjectPage) {
            DeleteGridRow(c_.gridAsunto);
        } else if (c_.pestanyas.ActivePageIndex() == kSenderPage) {
            DeleteGridRow(c_.gridSender);
        }
    });
}

void TfrmMain::chkAsuntoKillClick() {
    Guarded([this] { ApplyKill(c_.chkAsuntoKill, c_.speAsunto); });
}

void TfrmMain::chkSenderKillClick() {
    Guarded([this] { ApplyKill(c_.chkSenderKill, c_.speSender); });
}

void TfrmMain::btnCloseClick() {
    Guarded([this] { c_.application.Close(); });
}

}  // namespace tarvisk::editor
