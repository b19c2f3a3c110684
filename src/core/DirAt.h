#pragma once
// Folders opened one name at a time relative to an open parent, never through a symbolic link, so
// that a link placed in a destination cannot send what is written there somewhere else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace Com::Vossa::Framework::Utils {

// Owns a descriptor and closes it when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~UniqueFd() { Reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // close(2) can report a failed write-back: a write that ends with false has not succeeded.
    bool Close() {
        int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// Writes everything, going on after short writes and interruptions; false with errno on failure.
inline bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The folder name inside parentFd, made first when make is set and it is missing. Without a folder
// the descriptor is invalid and errno tells why: ELOOP for a link in its place, ENOTDIR for a file.
inline UniqueFd OpenDirAt(int parentFd, const std::string& name, bool make) {
    if (make && ::mkdirat(parentFd, name.c_str(), 0777) != 0 && errno != EEXIST) return UniqueFd();
    int fd;
    do {
        fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return UniqueFd(fd);
}

}  // namespace Com::Vossa::Framework::Utils
