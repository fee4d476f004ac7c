// The kept files of the process (KeptRuleFile.h), one for each rule file path, a few at most, shared
// by all threads: calls take the kept file of their path under a lock and read it without one, since
// a kept file never changes; one call at a time builds the next one of a path.
#pragma once

#include <memory>
#include <string>

#include "scoring/KeptRuleFile.h"

namespace tarvisk {

namespace kept_rule_files {

// The kept file for path; null when there is none.
std::shared_ptr<const KeptRuleFile> Find(const std::string& path);

// One call's claim to build the kept file of a path, so that one call at a time builds it; a claim
// not finished is given up when it goes.
class BuildClaim {
  public:
    BuildClaim() = default;
    ~BuildClaim();
    BuildClaim(const BuildClaim&) = delete;
    BuildClaim& operator=(const BuildClaim&) = delete;

    // Claims path; false, holding nothing, when another call builds its kept file.
    bool Take(const std::string& path);
    bool Held() const { return held_; }
    // Ends the claim, keeping built for the path when it is not null.
    void Finish(std::shared_ptr<const KeptRuleFile> built);

  private:
    std::string path_;
    bool held_ = false;
};

}  // namespace kept_rule_files

}  // namespace tarvisk
