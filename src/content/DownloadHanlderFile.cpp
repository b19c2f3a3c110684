#include "content/DownloadHanlderFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/Debugger.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

namespace {

// "bytes START-END/TOTAL": START and TOTAL (TOTAL -1 when "*"); nullopt when it does not read so.
struct Range {
    std::int64_t start = -1;
    std::int64_t total = -1;
};
std::optional<Range> ParseContentRange(std::string_view v) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    if (!v.starts_with("bytes ")) return std::nullopt;
    v.remove_prefix(6);
    Range r;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), r.start);
    if (ec != std::errc() || p == v.data()) return std::nullopt;
    const std::size_t slash = v.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view total = v.substr(slash + 1);
    while (!total.empty() && (total.back() == ' ' || total.back() == '\r' || total.back() == '\n')) total.remove_suffix(1);
    if (total != "*") {
        auto [q, ec2] = std::from_chars(total.data(), total.data() + total.size(), r.total);
        if (ec2 != std::errc() || q != total.data() + total.size()) return std::nullopt;
    }
    return r;
}

}  // namespace

DownloadHanlderFile::DownloadHanlderFile(std::size_t bufferBytes, std::string filePath)
    : engine::DownloadHandlerScript(bufferBytes), path_(std::move(filePath)) {
    fileStream = open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fileStream >= 0) {
        struct stat st {};
        if (fstat(fileStream, &st) == 0) downedLength = st.st_size;
    } else {
        Debugger::LogWarning("DownloadHanlderFile cannot open {0}: {1}", path_, std::error_code(errno, std::generic_category()).message());
    }
    initDownloadedLength = downedLength;
    Debugger::Log("zipupdate download DownloadHanlderFile downedLength:" + std::to_string(downedLength), true);
}

DownloadHanlderFile::~DownloadHanlderFile() { Close(); }

void DownloadHanlderFile::Close() {
    if (fileStream >= 0) close(fileStream);
    fileStream = -1;
}

DownloadHanlderFile::Answer DownloadHanlderFile::Judge(long responseCode) {
    if (answer_ != Answer::Unknown) return answer_;
    if (responseCode == 206) {
        const auto range = ParseContentRange(webRequest_ ? webRequest_->GetResponseHeader("Content-Range") : std::string());
        if (range && range->start == initDownloadedLength) {
            answer_ = Answer::Append;
            if (range->total >= 0) expected = range->total;
        } else {
            Debugger::LogWarning("DownloadHanlderFile: a partial answer that does not continue {0} at {1}", path_, std::to_string(initDownloadedLength));
            answer_ = Answer::Refused;
        }
    } else if (responseCode == 200) {
        answer_ = Answer::Restart;
        if (downedLength > 0) Debugger::Log("DownloadHanlderFile: the server sent the whole file, starting again: " + path_);
        if (fileStream >= 0 && !canceled && ftruncate(fileStream, 0) != 0) {
            FailWrite(std::error_code(errno, std::generic_category()).message());
            return answer_;
        }
        downedLength = 0;
        initDownloadedLength = 0;
    } else if (responseCode == 416 && completeSize_ >= 0 && initDownloadedLength == completeSize_) {
        answer_ = Answer::AlreadyComplete;
        expected = completeSize_;
    } else {
        answer_ = Answer::Refused;
    }
    return answer_;
}

void DownloadHanlderFile::ReceiveContentLength(std::uint64_t n) {
    const long status = webRequest_ ? webRequest_->responseCode() : 206;
    const Answer answer = Judge(status);
    if (answer == Answer::Append || answer == Answer::Restart) {
        if (answer == Answer::Restart || expected <= 0) expected = initDownloadedLength + static_cast<std::int64_t>(n);
    }
    Debugger::Log("zipupdate download expected:" + std::to_string(expected) + ",downedLength:" + std::to_string(downedLength) +
                  ",contentLength:" + std::to_string(n));
}

bool DownloadHanlderFile::FailWrite(const std::string& what) {
    Debugger::LogWarning(what);
    writeFailed_ = true;
    Close();
    if (errorCallback) errorCallback();
    return false;
}

bool DownloadHanlderFile::ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) {
    if (chunk.empty() || writeFailed_) return false;
    const Answer answer = Judge(responseCode);
    if (writeFailed_) return false;
    // An error page or a range of something else: the file keeps what it had.
    // An error page is read to its end and dropped, so the request ends with its status; a 206 of
    // the wrong range is stopped.
    if (answer == Answer::AlreadyComplete) return true;
    if (answer == Answer::Refused) return responseCode >= 300;
    if (!canceled) {
        if (fileStream < 0) return FailWrite("DownloadHanlderFile: the file is not open: " + path_);
        std::size_t written = 0;
        while (written < chunk.size()) {
            const ssize_t n = pwrite(fileStream, chunk.data() + written, chunk.size() - written, static_cast<off_t>(downedLength) + static_cast<off_t>(written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return FailWrite(std::error_code(n < 0 ? errno : ENOSPC, std::generic_category()).message() + ": " + path_);
            written += static_cast<std::size_t>(n);
        }
    }
    downedLength += static_cast<std::int64_t>(chunk.size());
    if (expected < downedLength) expected = downedLength;
    return true;
}

void DownloadHanlderFile::CompleteContent() { Close(); }

float DownloadHanlderFile::progress() const {
    if (expected <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(downedLength) / static_cast<double>(expected));
}

void DownloadHanlderFile::Cancel() {
    canceled = true;
    Close();
}

}  // namespace Com::Vossa::Framework::Manager
