#include "content/HotUpdateFileSink.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Com::Vossa::Framework::Manager::hotupdate {

namespace fs = std::filesystem;

StagedFileSink::StagedFileSink(std::string stagingPath) : stagingPath_(std::move(stagingPath)) {
    digest_ = EVP_MD_CTX_new();
    if (!digest_ || EVP_DigestInit_ex(digest_, EVP_md5(), nullptr) != 1) writeError_ = "the MD5 digest cannot start";
}

StagedFileSink::~StagedFileSink() {
    Close();
    if (!committed_) ::unlink(stagingPath_.c_str());
    EVP_MD_CTX_free(digest_);
}

bool StagedFileSink::Open() {
    if (fd_ >= 0) return true;
    std::error_code ec;
    fs::create_directories(fs::path(stagingPath_).parent_path(), ec);
    fd_ = ::open(stagingPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        writeError_ = "cannot open " + stagingPath_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void StagedFileSink::Close() {
    if (fd_ < 0) return;
    if (::close(fd_) != 0 && writeError_.empty()) writeError_ = "cannot close " + stagingPath_ + ": " + std::strerror(errno);
    fd_ = -1;
}

bool StagedFileSink::ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) {
    received_ += static_cast<std::int64_t>(chunk.size());
    if (responseCode >= 300) return true;
    if (writeFailed() || !Open()) return false;
    std::size_t done = 0;
    while (done < chunk.size()) {
        ssize_t n = ::write(fd_, chunk.data() + done, chunk.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            writeError_ = "cannot write " + stagingPath_ + ": " + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    EVP_DigestUpdate(digest_, chunk.data(), chunk.size());
    return true;
}

void StagedFileSink::CompleteContent() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!digest_ || EVP_DigestFinal_ex(digest_, out, &length) != 1) {
        if (writeError_.empty()) writeError_ = "the MD5 digest failed";
        return;
    }
    static const char* hex = "0123456789abcdef";
    md5_.clear();
    for (unsigned int i = 0; i < length; ++i) {
        md5_ += hex[out[i] >> 4];
        md5_ += hex[out[i] & 15];
    }
}

bool StagedFileSink::CommitTo(const std::string& target, std::string* error) {
    if (!Open()) {
        *error = writeError_;
        return false;
    }
    Close();
    if (writeFailed()) {
        *error = writeError_;
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    if (ec) {
        *error = "cannot make " + fs::path(target).parent_path().string() + ": " + ec.message();
        return false;
    }
    if (::rename(stagingPath_.c_str(), target.c_str()) != 0) {
        *error = "cannot move " + stagingPath_ + " to " + target + ": " + std::strerror(errno);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace Com::Vossa::Framework::Manager::hotupdate
