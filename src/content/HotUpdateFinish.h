#pragma once
// The hot update's finishing step, journaled so that a crash at any moment is completed at the
// next start instead of leaving the update folder and its record disagreeing.
//
// Stage writes, into TempCachePath + "update_finish/": the server's signature and file list (when
// this update installs them), then the journal naming every file to move with its entry, whether
// the signature and list are installed, and the preference a finished recheck sets. Once the
// journal is renamed into place the step is committed; Apply carries it out and may run again
// any number of times after a crash:
//   1. each file moves from the temp update folder to the update folder (already moved: skipped);
//   2. the file list is installed;
//   3. the update record gains the moved entries (and "filesign"/"filelist" = "1" when those
//      files are in the update folder) and is written;
//   4. the signature is installed, last, because an equal signature stops the next check;
//   5. the recheck preference is set, the temp update folder and the stage are emptied, and the
//      journal goes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/HotUpdateRecords.h"

namespace Com::Vossa::Framework::Manager::hotupdate {

struct FinishPlan {
    std::vector<std::pair<std::string, FileListEntry>> moves;
    bool installServerFiles = false;  // false after a recheck: the signature and list in place stay
    std::string recheckPrefKey;       // set to 1 when not empty
};

class FinishJournal {
public:
    // tempUpdateFolder: the temp update folder; updateFolder: the update folder; stageFolder:
    // where the journal and the staged server files live. Each ends in "/".
    FinishJournal(std::string tempUpdateFolder, std::string updateFolder, std::string stageFolder);

    bool Pending() const;
    // Stages and commits; false with *error when that fails (nothing is committed then).
    bool Commit(const FinishPlan& plan, const std::vector<std::uint8_t>& sign, const std::vector<std::uint8_t>& list,
                std::string* error);
    // Carries out the committed journal over `record` (the in-memory update record, or the one on
    // disk at start-up). False with *error when a step fails; the journal stays for the next try.
    bool Apply(RecordTable& record, const std::string& recordFileName, std::string* error);

private:
    std::optional<FinishPlan> ReadPlan() const;

    std::string tempUpdateFolder_;
    std::string updateFolder_;
    std::string stageFolder_;
};

}  // namespace Com::Vossa::Framework::Manager::hotupdate
