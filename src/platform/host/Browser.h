#pragma once
// The device's system browser: opening a URL is all the framework asks of it, so it only keeps
// the URLs it was asked to open (in order). Thread-safe.
#include <string>
#include <vector>

namespace host {

class Browser {
public:
    static void Open(std::string url);
    static std::vector<std::string> Opened();
    static void Clear();
};

}  // namespace host
