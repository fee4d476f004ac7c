// The walk that reads only the lines that may count, held to the plain walk: the input chooses
// rule files, edits between calls (most keep the file's size and time stamp) and messages, and
// every call must give the same score, dialogs, log lines and errors both ways. The rule files stay
// in one folder for the life of the process, so the kept files of one input meet the next one's
// files as edits too.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/KeptRulesCheck.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace tarvisk;
using namespace tarvisk::testing;

// Small enough for hundreds of inputs a second; files still run over several reads.
constexpr uint32_t kMostLines = 600;
constexpr int kMostCalls = 8;

// Everything that run writes to standard error, where the plug-in's dialogs go on this system.
std::string CaptureDialogs(const std::function<void()>& run) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    std::fclose(capture);
    return text;
}

void Report(const char* what, const CallOutcome& plain, const CallOutcome& kept) {
    std::fprintf(stderr, "kept_rules: %s differs: plain %d+%d=%d '%s' '%s' '%s', kept %d+%d=%d '%s' '%s' '%s'\n", what,
                 plain.score.subject, plain.score.sender, plain.score.total, plain.error.c_str(), plain.dialogs.c_str(),
                 plain.log.c_str(), kept.score.subject, kept.score.sender, kept.score.total, kept.error.c_str(),
                 kept.dialogs.c_str(), kept.log.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static TempFolder folder;
    FuzzedDataProvider data(bytes, size);
    // The log only grows; each input starts it afresh, so that reading it stays cheap.
    std::remove(folder.PathOf("Tarvisk.log").c_str());
    const Chooser pick = [&data](uint32_t n) { return data.ConsumeIntegralInRange<uint32_t>(0, n - 1); };
    const char* const names[2] = {"subject.rls", "sender.rls"};
    std::string files[2] = {folder.Read(names[0]), folder.Read(names[1])};
    if (pick(4) == 0) {
        files[0] = CheckFile(RuleFile::Subject, pick, kMostLines);
        files[1] = CheckFile(RuleFile::Sender, pick, kMostLines);
        folder.Write(names[0], files[0]);
        folder.Write(names[1], files[1]);
    }
    for (int call = 0; call < kMostCalls && data.remaining_bytes() > 0; ++call) {
        if (pick(2) == 0) {
            const uint32_t f = pick(2);
            EditFile(files[f], pick);
            RewriteKeepingTime(folder, names[f], files[f]);
        }
        const std::string subject = CheckSubject(pick);
        const std::string sender = CheckSender(pick);
        const CallOutcome plain = ScoreInFolder(folder, subject, sender, true, CaptureDialogs);
        const CallOutcome kept = ScoreInFolder(folder, subject, sender, false, CaptureDialogs);
        if (!(kept == plain)) {
            Report("a call", plain, kept);
        }
    }
    return 0;
}
