#pragma once
// The callbacks waiting for the host's file-read answers, by file name. Whoever asks the host to
// read a file registers here; the receiver of the host's messages delivers the answer. Main thread.
#include <functional>
#include <string>

namespace Com::Vossa::Framework {

class ReadFileReplies {
public:
    using Callback = std::function<void(const std::string& contents)>;
    // Replaces an earlier callback of the same name.
    static void Register(const std::string& fileName, Callback cb);
    // Calls the callback of the name; false when there is none.
    static bool Deliver(const std::string& fileName, const std::string& contents);
    static void Clear();
};

}  // namespace Com::Vossa::Framework
