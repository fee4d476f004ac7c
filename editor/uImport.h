// The Import window as logic: rules that the user has in another mail tool (Thunderbird filters,
// SpamAssassin user_prefs, a Sieve script) converted by the importers and added as rows of
// the two tables, unsaved until Save, with the summary of what was converted and what was not.
#pragma once

#include <string>

#include "editor/Controls.h"
#include "editor/FileStore.h"

namespace tarvisk::editor {

struct TfrmImportControls {
    Application& application;
    EditBox& txtImportFile;    // the path of the file to import
    EditBox& txtImportResult;  // read only
    StringGrid& gridAsunto;
    StringGrid& gridSender;
};

class TfrmImport {
  public:
    TfrmImport(const TfrmImportControls& controls, FileStore& files);

    // Imports the file named in the path box: its rules go after the rows of the tables (into the
    // empty row of a table that holds nothing else), and the result box tells what happened.
    void btnImportClick();

  private:
    TfrmImportControls c_;
    FileStore& files_;
};

}  // namespace tarvisk::editor
