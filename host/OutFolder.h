// The folder that --learn and --import write their rule files into (--out DIR), and the other
// files that a run writes (--folds FILE, --plot FILE). The folder is never the one whose rules the plug-in reads
// nor the one that the run takes its current rules from; the two rule files are replaced together
// or not at all, and a rule file already there is kept as <name>.bak.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvisk::host {

// The complaint about the folders of a run that writes rule files, or an empty text: rules, the
// folder of the run's current rules (none: the folder beside this program), must be a folder; out,
// where the rule files go, may be neither that folder nor the one beside this program, where the
// plug-in reads its rules, and it or the folder it would be made in must let a file be made in it
// (tried, not guessed from its permissions).
std::string CheckFolders(const std::string& out, const std::optional<std::string>& rules);

// The complaint about path as a file that option (such as "--folds") writes, or an empty text: a
// folder, a file that cannot be opened for writing, or one that cannot be made where it would be.
std::string CheckOutputFile(std::string_view option, const std::string& path);

// Writes bytes to path as CheckOutputFile found it could; answers why it could not, or an empty text.
std::string WriteOutputFile(const std::string& path, std::string_view bytes);

// What WriteOutRuleFiles did.
struct RuleFilesWritten {
    std::string subject;  // the paths of the two rule files, as the report names them
    std::string sender;
    bool written = false;           // both files are in place
    std::vector<std::string> kept;  // the .bak files made
    std::string error;              // why neither file was written, or a .bak that could not be made
};

// Writes subject.rls and sender.rls into out (made when missing) with these rule lines after the
// header, both or neither: each file is written whole to <name>.tmp, and a rule file already there
// is copied to <name>.bak.tmp, before anything is put in place; then the .bak files replace older
// ones and the new files replace the old. On a failure the files that were there stay as they were,
// the temporaries are removed and error names the file and the reason; no .bak is made then.
RuleFilesWritten WriteOutRuleFiles(const std::string& out,
                                   const std::vector<std::string>& subject,
                                   const std::vector<std::string>& sender);

// "kept the rule file that was there as DIR/subject.rls.bak", one line per .bak made.
std::string KeptInWords(const std::vector<std::string>& kept);

}  // namespace tarvisk::host
