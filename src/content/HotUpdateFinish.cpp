#include "content/HotUpdateFinish.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "core/FileUtils.h"
#include "core/Util.h"

namespace Com::Vossa::Framework::Manager::hotupdate {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournal = "journal.json";
constexpr const char* kSign = "filesign";
constexpr const char* kList = "filelist";

std::optional<std::vector<std::uint8_t>> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Moves one file, replacing the target; across file systems through a copy beside the target. A
// file no longer at `from` but at `to` was moved by an earlier run. `made` holds the folders known
// to exist.
bool MoveFile(const fs::path& from, const fs::path& to, std::set<std::string>& made, std::string* error) {
    std::error_code ec;
    if (const std::string parent = to.parent_path().string(); !made.count(parent)) {
        fs::create_directories(parent, ec);
        if (ec) {
            *error = "cannot make " + parent + ": " + ec.message();
            return false;
        }
        made.insert(parent);
    }
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec == std::errc::no_such_file_or_directory && !fs::exists(from) && fs::is_regular_file(to)) return true;
    if (ec != std::errc::cross_device_link) {
        *error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    const fs::path temp = to.string() + ".tmp";
    fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
    // A copy is new bytes: they reach the device before the name that the record will vouch for.
    if (!ec && !SyncFile(temp.string(), error)) return false;
    if (!ec) fs::rename(temp, to, ec);
    if (!ec) fs::remove(from, ec);
    if (ec) {
        *error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void ClearFolder(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

}  // namespace

FinishJournal::FinishJournal(std::string tempUpdateFolder, std::string updateFolder, std::string stageFolder)
    : tempUpdateFolder_(std::move(tempUpdateFolder)), updateFolder_(std::move(updateFolder)), stageFolder_(std::move(stageFolder)) {}

bool FinishJournal::Pending() const {
    std::error_code ec;
    return fs::exists(stageFolder_ + kJournal, ec);
}

bool FinishJournal::Commit(const FinishPlan& plan, const std::vector<std::uint8_t>& sign, const std::vector<std::uint8_t>& list,
                           std::string* error) {
    std::error_code ec;
    fs::remove(stageFolder_ + kJournal, ec);
    if (plan.installServerFiles) {
        if (!WriteFileAtomically(stageFolder_ + kSign, sign, error)) return false;
        if (!WriteFileAtomically(stageFolder_ + kList, list, error)) return false;
    }
    nlohmann::json moves = nlohmann::json::object();
    for (const auto& [path, entry] : plan.moves) moves[path] = entry.ToJson();
    nlohmann::json journal = {
        {"moves", std::move(moves)},
        {"installServerFiles", plan.installServerFiles},
        {"recheckPref", plan.recheckPrefKey},
    };
    // The files to move must be on the device, names included, before a journal that vouches for them.
    std::vector<std::string> paths;
    paths.reserve(plan.moves.size());
    for (const auto& [path, entry] : plan.moves) paths.push_back(path);
    StartWriting(tempUpdateFolder_, paths);
    for (const auto& path : paths)
        if (!SyncFile(tempUpdateFolder_ + path, error)) return false;
    if (!SyncFolders(tempUpdateFolder_, paths, error)) return false;
    return WriteFileAtomically(stageFolder_ + kJournal, journal.dump(), error);
}

std::optional<FinishPlan> FinishJournal::ReadPlan() const {
    auto doc = ReadJsonObject(stageFolder_ + kJournal);
    if (!doc) return std::nullopt;
    FinishPlan plan;
    const auto moves = doc->value("moves", nlohmann::json::object());
    if (!moves.is_object()) return std::nullopt;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        auto entry = ParseEntry(it.value());
        // Written by Commit from checked paths; anything else is no journal of ours.
        if (!entry || !IsSafeRelativePath(it.key())) return std::nullopt;
        plan.moves.emplace_back(it.key(), std::move(*entry));
    }
    const auto install = doc->value("installServerFiles", nlohmann::json(false));
    const auto pref = doc->value("recheckPref", nlohmann::json(""));
    if (!install.is_boolean() || !pref.is_string()) return std::nullopt;
    plan.installServerFiles = install.get<bool>();
    plan.recheckPrefKey = pref.get<std::string>();
    return plan;
}

bool FinishJournal::Apply(RecordTable& record, const std::string& recordFileName, std::string* error) {
    auto plan = ReadPlan();
    if (!plan) {
        // A journal that does not read was never committed (commits are atomic): nothing to finish.
        std::error_code ec;
        fs::remove(stageFolder_ + kJournal, ec);
        *error = "the finishing journal does not read; dropped";
        return false;
    }
    // 1. Files.
    std::vector<std::string> paths;
    paths.reserve(plan->moves.size());
    std::set<std::string> made;
    for (const auto& [path, entry] : plan->moves) {
        paths.push_back(path);
        if (!MoveFile(tempUpdateFolder_ + path, updateFolder_ + path, made, error)) {
            std::error_code ec;
            if (!fs::exists(tempUpdateFolder_ + path, ec) && !fs::exists(updateFolder_ + path, ec)) *error = "a file to move is gone: " + path;
            return false;
        }
    }
    // 2. The file list.
    if (plan->installServerFiles) {
        auto list = ReadAll(stageFolder_ + kList);
        if (!list) {
            *error = "the staged file list is missing";
            return false;
        }
        if (!WriteFileAtomically(updateFolder_ + kList, *list, error)) return false;
    }
    // 3. The record.
    std::error_code ec;
    for (const auto& [path, entry] : plan->moves) record[path] = entry.ToJson();
    // The record sends every lookup of these names to the update folder, so it names only files
    // that are there.
    const bool signThere = plan->installServerFiles || fs::is_regular_file(updateFolder_ + kSign, ec);
    const bool listThere = plan->installServerFiles || fs::is_regular_file(updateFolder_ + kList, ec);
    if (signThere) record[kSign] = "1";
    if (listThere) record[kList] = "1";
    // The moved names reach the device before the record that sends lookups to them.
    if (!SyncFolders(updateFolder_, paths, error)) return false;
    if (!WriteFileAtomically(updateFolder_ + recordFileName, ToJsonText(record), error)) return false;
    // 4. The signature, last.
    if (plan->installServerFiles) {
        auto sign = ReadAll(stageFolder_ + kSign);
        if (!sign) {
            *error = "the staged signature is missing";
            return false;
        }
        if (!WriteFileAtomically(updateFolder_ + kSign, *sign, error)) return false;
    }
    // 5. Done.
    if (!plan->recheckPrefKey.empty()) Utils::Util::SetInt(plan->recheckPrefKey, 1, false);
    ClearFolder(tempUpdateFolder_);
    // The journal before the staged files it needs: a journal left behind can always be carried out.
    fs::remove(stageFolder_ + kJournal, ec);
    fs::remove(stageFolder_ + kSign, ec);
    fs::remove(stageFolder_ + kList, ec);
    return true;
}

FinishJob::FinishJob(FinishJournal journal, Input input) : journal_(std::move(journal)), input_(std::move(input)) {}

FinishJob::~FinishJob() { StopAndJoin(); }

void FinishJob::ThreadFunction() {
    try {
        Run();
    } catch (const std::exception& e) {
        error_ = e.what();
    }
}

void FinishJob::Run() {
    const std::string& temp = journal_.tempUpdateFolder();
    for (const auto& [path, entry] : input_.temp) {
        // Only files still there as verified move; a record entry never names a missing file.
        if (Utils::FileUtils::GetFileSizeBytes(temp + path) == entry.size) {
            plan_.moves.emplace_back(path, entry);
        } else {
            missing_.emplace_back(path, entry);
        }
    }
    for (const auto& [path, entry] : missing_) input_.temp.erase(path);
    // The TempFileRecord first: a crash before the journal keeps what was fetched.
    if (!input_.temp.empty() && !WriteFileAtomically(temp + input_.tempRecordFileName, ToJsonText(input_.temp), &warning_))
        warning_ = "cannot write the temp file list: " + warning_;
    if (!missing_.empty()) {
        error_ = std::to_string(missing_.size()) + " files are not in the temp update folder as verified";
        return;
    }
    plan_.installServerFiles = input_.installServerFiles;
    plan_.recheckPrefKey = input_.recheckPrefKey;
    if (!journal_.Commit(plan_, input_.sign, input_.list, &error_)) return;
    if (!journal_.Apply(input_.record, input_.recordFileName, &error_)) return;
    std::error_code ec;
    fs::remove_all(input_.stagingFolder, ec);
    succeeded_ = true;
}

}  // namespace Com::Vossa::Framework::Manager::hotupdate
