#pragma once
// The devserver's command line.

#include <chrono>
#include <optional>
#include <string>

namespace devserver {

// What the command line asks for.
struct Options {
    std::string dataDir;                           // --data DIR
    int port = -1;                                 // --port N (0: any free port)
    std::optional<std::chrono::sys_days> today;    // --today yyyy-MM-dd
    std::string deploymentOut;                     // --write-deployment FILE
};

inline constexpr const char* kUsage =
    "usage: civora-devserver --data DIR --port N [--today yyyy-MM-dd] [--write-deployment FILE]\n"
    "  Serves DIR (the demo town, demo/) as every remote service of the app on 127.0.0.1:N.\n"
    "  --port 0 takes a free port; the first line on stdout names the address.\n"
    "  --today pins the date that the data's {{today...}} placeholders count from.\n"
    "  --write-deployment writes DIR/deployment.json for the port actually used.\n";

// Throws std::invalid_argument with the reason when the arguments are not usable.
Options parseOptions(int argc, char** argv);

}  // namespace devserver
