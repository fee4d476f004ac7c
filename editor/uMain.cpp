// The main window's logic: loading and saving the rule files, and the editing commands.
#include "editor/uMain.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "editor/SpinText.h"
#include "editor/uFunciones.h"
#include "rules/LineFault.h"
#include "rules/RuleFileReader.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"

namespace tarvisk::editor {

namespace {

constexpr size_t Index(RuleFile file) {
    return file == RuleFile::Subject ? 0 : 1;
}

// The rule file's path in the current folder, where the editor keeps its files.
std::string RuleFilePath(RuleFile file) {
    return "./" + std::string(RuleFileName(file));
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
void TfrmMain::LoadRuleFile(RuleFile file, FillRow fillRow) {
    LoadLoss& loss = loss_[Index(file)];
    const std::string path = RuleFilePath(file);
    if (!files_.Exists(path)) {
        WriteFileReplacing(files_, path, {std::string(RulesFileHeader)});
        loss.notLoaded = false;
        return;
    }
    const std::string bytes = ReadAllBytes(*files_.OpenForReading(path));
    const RuleFileContent content = ReadRuleFileBytes(bytes);
    if (!content.FirstLineIsHeader()) {
        loss.wrongHeader = !bytes.empty();
        loss.notLoaded = false;
        AddWrongHeaderCauses(file, bytes, loss);
        // The version message keeps its words; what the file shows of the cause follows below them.
        std::string warning =
            std::string(RuleFileName(file)) + ": File version it's incorrect, please update program or file";
        for (size_t i = 0; i < loss.headerCauses.size(); ++i) {
            warning.append(i == 0 ? "\r\n\r\n" : "\r\n").append(loss.headerCauses[i]);
        }
        c_.application.ShowWarning(warning);
        return;
    }
    size_t lineNumber = 1;
    int32_t count = 0;
    for (const std::string& line : content.AfterFirstLine()) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        // The row is filled only once the line is known to be a rule, so rejected lines leave no gap.
        if (fillRow(line, count + 1)) {
            ++count;
        } else {
            loss.lines.push_back({lineNumber, LineFault(file, line)});
        }
    }
    AddLinesAfterCtrlZ(bytes, loss);
    loss.notLoaded = false;
}

void TfrmMain::SaveRuleFile(RuleFile file, const std::vector<std::string>& rowLines) {
    std::vector<std::string> lines;
    lines.reserve(rowLines.size() + 1);
    lines.emplace_back(RulesFileHeader);
    lines.insert(lines.end(), rowLines.begin(), rowLines.end());
    const std::string path = RuleFilePath(file);
    bool& backupDue = backupDue_[Index(file)];
    try {
        // The file holds lines that the table lacks: they are kept before the file is replaced.
        if (backupDue && files_.Exists(path)) {
            CopyFileReplacing(files_, path, BackupPathFor(path));
        }
        WriteFileReplacing(files_, path, lines);
    } catch (const std::exception& error) {
        throw std::runtime_error(path + " was not saved and keeps its previous content: " + error.what());
    }
    backupDue = false;
}

void TfrmMain::FormCreate() {
    // A file counts as not loaded until its load is done, so an error keeps from the first Save
    // both the file it stopped in and the file it kept from being reached.
    for (LoadLoss& loss : loss_) {
        loss = {};
        loss.notLoaded = true;
    }
    Guarded([this] {
        TSubjectFormat subject;
        LoadRuleFile(RuleFile::Subject, [&](std::string_view line, int32_t row) {
            if (!ParseSubjectLine(line, subject)) {
                return false;
            }
            c_.gridAsunto.SetRowCount(row + 1);
            SubjectRow::FromRule(subject).ToCells(c_.gridAsunto, row);
            return true;
        });
        TSenderFormat sender;
        LoadRuleFile(RuleFile::Sender, [&](std::string_view line, int32_t row) {
            if (!ParseSenderLine(line, sender)) {
                return false;
            }
            c_.gridSender.SetRowCount(row + 1);
            SenderRow::FromRule(sender).ToCells(c_.gridSender, row);
            return true;
        });
    });
    // Whatever an error stopped, the other file's warning and the .bak due for each file still come.
    Guarded([this] {
        for (RuleFile file : {RuleFile::Subject, RuleFile::Sender}) {
            LoadLoss& loss = loss_[Index(file)];
            // Where no file stands (or a folder does), Save has nothing to lose.
            loss.notLoaded = loss.notLoaded && files_.Exists(RuleFilePath(file));
            backupDue_[Index(file)] = loss.Any();
        }
        const std::string warning = DroppedLinesWarning(loss_[0], loss_[1]);
        if (!warning.empty()) {
            c_.application.ShowWarning(warning);
        }
    });
}

void TfrmMain::btnSaveClick() {
    Guarded([this] {
        SaveRuleFile(RuleFile::Subject, SubjectTableLines(c_.gridAsunto));
        SaveRuleFile(RuleFile::Sender, SenderTableLines(c_.gridSender));
    });
}

void TfrmMain::gridAsuntoClick() {
    Guarded([this] {
        const SubjectRow row = SubjectRow::FromCells(c_.gridAsunto, c_.gridAsunto.Row());
        c_.cmbAsunto.SetItemIndex(row.ConditionNumber() - 1);
        c_.txtAsunto.SetText(row.pattern);
        c_.chkAsuntoMay.SetChecked(row.caseMatters);
        c_.speAsunto.SetText(row.points);
    });
}

void TfrmMain::gridSenderClick() {
    Guarded([this] {
        const SenderRow row = SenderRow::FromCells(c_.gridSender, c_.gridSender.Row());
        ShowSenderRow(row);
    });
}

void TfrmMain::ShowSenderRow(const SenderRow& row) {
    c_.cmbSenderUser.SetItemIndex(row.UserConditionNumber());
    c_.txtSenderUser.SetText(row.userPattern);
    c_.cmbSenderDomain.SetItemIndex(row.DomainConditionNumber());
    c_.txtSenderDomain.SetText(row.domainPattern);
    c_.chkSenderMay.SetChecked(row.caseMatters);
    c_.speSender.SetText(row.points);
}

void TfrmMain::ShowSenderRule(const SenderRow& row) {
    Guarded([&] {
        c_.pestanyas.SetActivePageIndex(kSenderPage);
        // The rule's own points count, so a checked Kill box lets go of the points box.
        c_.chkSenderKill.SetChecked(false);
        ApplyKill(c_.chkSenderKill, c_.speSender);
        ShowSenderRow(row);
    });
}

std::optional<SubjectRow> TfrmMain::EditedSubjectRow() const {
    SubjectRow row{c_.cmbAsunto.Text(), c_.txtAsunto.Text(), c_.chkAsuntoMay.Checked(), c_.speAsunto.Text()};
    if (row.condition.empty()) {
        return std::nullopt;
    }
    return row;
}

std::optional<SenderRow> TfrmMain::EditedSenderRow() const {
    SenderRow row{c_.cmbSenderUser.Text(),   c_.txtSenderUser.Text(),   c_.cmbSenderDomain.Text(),
                  c_.txtSenderDomain.Text(), c_.chkSenderMay.Checked(), c_.speSender.Text()};
    if (row.userCondition.empty() || row.domainCondition.empty()) {
        return std::nullopt;
    }
    return row;
}

template <typename PickRow>
void TfrmMain::StoreEditedRow(PickRow pickRow) {
    auto store = [&pickRow](StringGrid& grid, const auto& edited) {
        if (!edited) {
            return;
        }
        const int32_t row = pickRow(grid);
        if (row >= 0) {
            edited->ToCells(grid, row);
        }
    };
    if (c_.pestanyas.ActivePageIndex() == kSubjectPage) {
        store(c_.gridAsunto, EditedSubjectRow());
    } else if (c_.pestanyas.ActivePageIndex() == kSenderPage) {
        store(c_.gridSender, EditedSenderRow());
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

void TfrmMain::SelectRow(RuleFile file, int32_t row) {
    const bool subject = file == RuleFile::Subject;
    StringGrid& grid = subject ? c_.gridAsunto : c_.gridSender;
    if (row < 1 || row >= grid.RowCount()) {
        return;
    }
    c_.pestanyas.SetActivePageIndex(subject ? kSubjectPage : kSenderPage);
    grid.SetRow(row);
    if (subject) {
        gridAsuntoClick();
    } else {
        gridSenderClick();
    }
}

const LoadLoss& TfrmMain::DroppedAtLoad(RuleFile file) const {
    return loss_[Index(file)];
}

void TfrmMain::btnCloseClick() {
    Guarded([this] { c_.application.Close(); });
}

}  // namespace tarvisk::editor
