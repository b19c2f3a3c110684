#pragma once
// Where a hot-update file's body goes while it downloads: straight into a staging file, with its
// MD5 computed on the way, so no file is ever held whole in memory. Once the request has ended
// and the digest matches, CommitTo renames the staging file to its place in the temp update
// folder; a sink that is not committed removes its staging file.
//
// Bodies of answers with a status of 300 or more are counted but not written: they are error
// pages, not the file.
#include <cstdint>
#include <string>

#include "platform/engine/DownloadHandler.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace Com::Vossa::Framework::Manager::hotupdate {

class StagedFileSink : public engine::DownloadHandler {
public:
    explicit StagedFileSink(std::string stagingPath);
    ~StagedFileSink() override;
    StagedFileSink(const StagedFileSink&) = delete;
    StagedFileSink& operator=(const StagedFileSink&) = delete;

    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;
    void CompleteContent() override;

    std::int64_t received() const { return received_; }
    bool writeFailed() const { return !writeError_.empty(); }
    const std::string& writeError() const { return writeError_; }
    // 32 lowercase hexadecimal digits of the bytes written; valid after completion.
    const std::string& md5() const { return md5_; }

    // Closes the staging file (an empty body makes an empty file) and renames it to `target`,
    // making the target's folders. False with *error when that fails.
    bool CommitTo(const std::string& target, std::string* error);

private:
    bool Open();
    void Close();

    std::string stagingPath_;
    int fd_ = -1;
    EVP_MD_CTX* digest_ = nullptr;
    std::int64_t received_ = 0;
    std::string writeError_;
    std::string md5_;
    bool committed_ = false;
};

}  // namespace Com::Vossa::Framework::Manager::hotupdate
