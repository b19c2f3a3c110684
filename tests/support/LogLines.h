#pragma once
// Reading a console transcript: the lines that say error or warning ("yyyy-MM-dd HH:mm:ss error ...").
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> ErrorAndWarningLines(const std::string& log) {
    std::vector<std::string> bad;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 20) continue;
        const std::string kind = line.substr(20, line.find(' ', 20) - 20);
        if (kind == "error" || kind == "warning") bad.push_back(line);
    }
    return bad;
}

}  // namespace testsupport
