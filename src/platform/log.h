#pragma once
// The runtime log: every line goes to stderr and to an in-memory record
// that tests and the drive tool read back.

#include <string>
#include <vector>

namespace platform {

void log(const std::string& line);
std::vector<std::string> logLines();
void clearLog();

}  // namespace platform
