#include "host/OutFolder.h"

#include <chrono>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/Host.h"
#include "platform/Platform.h"
#include "rules/RuleFormat.h"
#include "rules/TextFile.h"
#include "scoring/uCheckings.h"

namespace tarvisk::host {

namespace {

namespace fs = std::filesystem;

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(platform::FilePath(a.empty() ? "." : a), platform::FilePath(b.empty() ? "." : b), error);
}

// Why nothing can be made in folder, in words; empty when something can. Found by making a folder
// there and removing it again: permissions do not tell for the superuser, nor on file systems such
// as /proc that make nothing whatever the permissions say.
std::string WhyNotWritable(const fs::path& folder) {
    const fs::path probe =
        folder / (".tarvisk-write-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code error;
    if (!fs::create_directory(probe, error)) {
        if (!error) {
            return "";  // one of that name is there already: the folder was written to
        }
        return error == std::errc::no_such_file_or_directory ? "the system makes no files there" : error.message();
    }
    fs::remove(probe, error);
    return "";
}

// One rule file of the pair: where it goes, its lines, and the temporaries that stand in for it
// and for its .bak until the pair is put in place.
struct PendingFile {
    std::string path;
    const std::vector<std::string>* lines;
    bool hadFile = false;
    bool copied = false;  // path.bak.tmp holds the file that was there
    std::string Temporary() const { return path + ".tmp"; }
    std::string Backup() const { return path + ".bak"; }
    std::string BackupTemporary() const { return Backup() + ".tmp"; }
};

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove(platform::FilePath(path), ignored);
}

std::string ReasonOf(const std::system_error& error) {
    return error.code().message();
}

}  // namespace

std::string CheckFolders(const std::string& out, const std::optional<std::string>& rules) {
    if (std::error_code error; rules && !fs::is_directory(platform::FilePath(*rules), error)) {
        return "--rules " + *rules + " is not a folder";
    }
    if (SameFolder(out, HostFolder()) || (rules && SameFolder(out, *rules))) {
        return "--out " + out +
               " is where the current rules are; write to another folder and copy the files over after review";
    }
    // The folder itself, or the nearest one above it that it would be made in.
    std::error_code error;
    fs::path folder = platform::FilePath(out);
    while (!fs::exists(folder, error) && !error && folder.has_relative_path()) {
        folder = folder.has_parent_path() ? folder.parent_path() : fs::path(".");
    }
    const bool made = folder == platform::FilePath(out);
    if (error) {
        return "--out " + out + " cannot be used: " + error.message();
    }
    if (!fs::is_directory(folder, error)) {
        return made ? "--out " + out + " is a file, not a folder"
                    : "--out " + out + " cannot be made: " + platform::PathText(folder) + " is a file";
    }
    if (const std::string why = WhyNotWritable(folder); !why.empty()) {
        return "--out " + out + " cannot be written" + (made ? "" : " (in " + platform::PathText(folder) + ")") + ": " +
               why;
    }
    return "";
}

std::string CheckOutputFile(std::string_view option, const std::string& path) {
    const std::string named = std::string(option) + " " + path;
    std::error_code error;
    const fs::file_status status = fs::status(platform::FilePath(path), error);
    if (fs::is_directory(status)) {
        return named + " is a folder, not a file";
    }
    if (fs::exists(status)) {
        // A device or a pipe is written as it comes; a file is emptied and written.
        const std::string why = fs::is_regular_file(status) ? platform::WhyNotAppendable(path) : "";
        return why.empty() ? "" : named + " cannot be written: " + why;
    }
    if (error && error != std::errc::no_such_file_or_directory) {
        return named + " cannot be used: " + error.message();
    }
    const fs::path file = platform::FilePath(path);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error)) {
        return named + " cannot be made: " + platform::PathText(folder) +
               (fs::exists(folder, error) ? " is a file" : " is no folder that exists");
    }
    if (const std::string why = WhyNotWritable(folder); !why.empty()) {
        return named + " cannot be written (in " + platform::PathText(folder) + "): " + why;
    }
    return "";
}

std::string WriteOutputFile(const std::string& path, std::string_view bytes) {
    try {
        OutputFile file(path);
        file.Write(bytes);
        file.Close();
    } catch (const std::system_error& error) {
        return error.what();
    }
    return "";
}

RuleFilesWritten WriteOutRuleFiles(const std::string& out,
                                   const std::vector<std::string>& subject,
                                   const std::vector<std::string>& sender) {
    RuleFilesWritten done;
    // The system's separator between, as in every path the host joins, unless out ends in one.
    done.subject = platform::JoinPath(out, std::string(SubjectRulesFileName));
    done.sender = platform::JoinPath(out, std::string(SenderRulesFileName));
    PendingFile files[] = {{done.subject, &subject}, {done.sender, &sender}};
    const std::string unchanged = "; the rule files in " + out + " are as they were";
    const auto abandon = [&](const std::string& error) {
        for (const PendingFile& file : files) {
            RemoveQuietly(file.Temporary());
            if (file.copied) {
                RemoveQuietly(file.BackupTemporary());
            }
        }
        done.error = error + unchanged;
        return done;
    };

    // Everything is written to the end before anything is put in place.
    std::error_code error;
    fs::create_directories(platform::FilePath(out), error);
    if (error) {
        return abandon("cannot make " + out + ": " + error.message());
    }
    for (PendingFile& file : files) {
        try {
            WriteRuleFile(file.Temporary(), *file.lines);
        } catch (const std::system_error& failure) {
            return abandon("cannot write " + file.path + ": " + ReasonOf(failure));
        }
        file.hadFile = fs::exists(platform::FilePath(file.path), error);
        if (!file.hadFile) {
            continue;
        }
        if (fs::is_directory(platform::FilePath(file.Backup()), error)) {
            return abandon("cannot keep " + file.path + " as " + file.Backup() + ": that is a folder");
        }
        file.copied = true;
        if (!fs::copy_file(platform::FilePath(file.path), platform::FilePath(file.BackupTemporary()),
                           fs::copy_options::overwrite_existing, error)) {
            return abandon("cannot keep " + file.path + " as " + file.Backup() + ": " + error.message());
        }
    }

    // The pair goes in place; should the second refuse, the first is put back as it was.
    for (size_t i = 0; i < std::size(files); ++i) {
        try {
            platform::ReplaceFile(files[i].Temporary(), files[i].path);
        } catch (const std::system_error& failure) {
            for (size_t j = 0; j < i; ++j) {
                try {
                    if (files[j].hadFile) {
                        platform::ReplaceFile(files[j].BackupTemporary(), files[j].path);
                        files[j].copied = false;
                    } else {
                        RemoveQuietly(files[j].path);
                    }
                } catch (const std::system_error&) {
                    // Left new: the error below still says that the pair was not written.
                }
            }
            return abandon("cannot replace " + files[i].path + ": " + ReasonOf(failure));
        }
    }

    done.written = true;

    // The files that were there become the .bak files, replacing older ones.
    for (const PendingFile& file : files) {
        if (!file.copied) {
            continue;
        }
        try {
            platform::ReplaceFile(file.BackupTemporary(), file.Backup());
            done.kept.push_back(file.Backup());
        } catch (const std::system_error& failure) {
            done.error += (done.error.empty() ? "" : "; ") +
                          std::string("cannot keep the rule file that was there as ") + file.Backup() + ": " +
                          ReasonOf(failure) + "; it is kept as " + file.BackupTemporary();
        }
    }
    return done;
}

std::string KeptInWords(const std::vector<std::string>& kept) {
    std::string words;
    for (const std::string& path : kept) {
        words += "kept the rule file that was there as " + path + "\n";
    }
    return words;
}

}  // namespace tarvisk::host
