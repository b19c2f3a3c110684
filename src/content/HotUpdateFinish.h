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
//   5. the recheck preference is set, the temp update folder is emptied, the journal goes and then
//      the staged files.
// Durability: every file to move is synced, then its folders, before the journal that vouches for
// it is renamed into place; the folders the files moved into are synced before the record.
//
// FinishJob runs the whole step on a worker thread so that frames go on meanwhile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/HotUpdateRecords.h"
#include "core/ThreadedJob.h"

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

    const std::string& tempUpdateFolder() const { return tempUpdateFolder_; }

private:
    std::optional<FinishPlan> ReadPlan() const;

    std::string tempUpdateFolder_;
    std::string updateFolder_;
    std::string stageFolder_;
};

// The finishing step from the TempFileRecord on: what it needs is copied in, it runs on a worker
// thread, and its results are read on the main thread once IsDone() answers true.
class FinishJob : public Utils::ThreadedJob {
public:
    struct Input {
        FileTable temp;                  // the TempFileRecord
        std::string tempRecordFileName;  // its file, in the temp update folder
        bool installServerFiles = false;
        std::string recheckPrefKey;
        std::vector<std::uint8_t> sign, list;
        RecordTable record;              // the update record as the main thread holds it
        std::string recordFileName;
        std::string stagingFolder;       // the downloads' staging folder, removed at the end
    };

    FinishJob(FinishJournal journal, Input input);
    ~FinishJob() override;

    // Blocks until the worker is done.
    void Wait() { StopAndJoin(); }

    // Valid once done. The files the TempFileRecord names that were no longer in the temp update
    // folder as verified: then nothing was committed and they are left out of the saved record.
    const std::vector<std::pair<std::string, FileListEntry>>& missing() const { return missing_; }
    // The step carried out: files moved, record written, signature installed.
    bool succeeded() const { return succeeded_; }
    const std::string& error() const { return error_; }
    // A failure that did not stop the step.
    const std::string& warning() const { return warning_; }
    // The files moved into the update folder, with their entries.
    const std::vector<std::pair<std::string, FileListEntry>>& moved() const { return plan_.moves; }
    // The update record as the step wrote it.
    const RecordTable& record() const { return input_.record; }

private:
    void ThreadFunction() override;
    void Run();

    FinishJournal journal_;
    Input input_;
    FinishPlan plan_;
    std::vector<std::pair<std::string, FileListEntry>> missing_;
    bool succeeded_ = false;
    std::string error_;
    std::string warning_;
};

}  // namespace Com::Vossa::Framework::Manager::hotupdate
