// --check: every line of the two rule files beside this program that the plug-in ignores or that
// can never add points.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/MailRun.h"
#include "host/Modes.h"
#include "host/RulesFolder.h"
#include "reports/RuleCheck.h"

namespace tarvisk::host {

using reports::CheckRuleFile;
using reports::FileCheck;
using reports::FormatCheck;

namespace {

// An empty answer accepts the options; other text becomes ParseCommandLine's usage error. Inputs
// labelled by --spam or --ham need no test here, because ParseCommandLine refuses those options
// outside --learn before it calls this.
std::string CheckOptions(const Options& options) {
    return options.inputs.empty() && !options.HasCommandLineMessage() ? ""
                                                                      : "--check reads the rule files only, not mail";
}

int Run(const Options& options) {
    const std::string folder = RulesFolder(options);
    const std::vector<FileCheck> checks = {CheckRuleFile(RuleFile::Subject, folder),
                                           CheckRuleFile(RuleFile::Sender, folder)};
    std::fputs(FormatCheck(checks).c_str(), stdout);
    // Both files are checked and printed before this verdict, so a finding in either one gives
    // kExitFailure without hiding the other's report.
    const bool clean =
        std::all_of(checks.begin(), checks.end(), [](const FileCheck& check) { return check.findings.empty(); });
    return clean ? kExitOk : kExitFailure;
}

}  // namespace

// Without extern, a const at namespace scope would have internal linkage and could not be named
// from another source file.
extern const ModeInfo kCheckMode{
    "--check",
    "--check",
    "report every line of the rule files that is ignored or can never add points; "
    "exit status 1 when there is one",
    CheckOptions,
    Run,
};

}  // namespace tarvisk::host
