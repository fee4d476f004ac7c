// The folder that --learn and --import write their rule files into (--out DIR). It is never the
// folder whose rules the plug-in reads nor the one that the run takes its current rules from, and a
// rule file already there is kept as <name>.bak before it is replaced.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvisk::host {

// The complaint about out as the folder to write rule files into, or an empty text. It may not be
// the folder beside this program, where the plug-in reads its rules, nor rules, the folder of the
// run's current rules (none: only the former).
std::string CheckOutFolder(const std::string& out, const std::optional<std::string>& rules);

// Writes subject.rls and sender.rls into out (made when missing) with these rule lines after the
// header. A rule file already there is first kept as <name>.bak, replacing an older one; each file
// is written to <name>.tmp and then put in its place, so a failure leaves it as it was. Answers the
// paths of the .bak files made. Raises std::system_error.
std::vector<std::string> WriteOutRuleFiles(const std::string& out,
                                           const std::vector<std::string>& subject,
                                           const std::vector<std::string>& sender);

// "kept the rule file that was there as DIR/subject.rls.bak", one line per .bak made.
std::string KeptInWords(const std::vector<std::string>& kept);

}  // namespace tarvisk::host
