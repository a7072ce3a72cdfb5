#pragma once
// The drive tool's script: its command line, read into options and commands,
// and the run of the commands against the started application.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace drive {

// One command of the script, e.g. "menu:Farmacie#2" gives {"menu", "Farmacie#2"}.
struct Command {
    std::string name;
    std::string argument;
    std::string text;  // as written, for messages
    // The argument's numbers, read once: row, marker and wait have one, drag its four ends.
    std::vector<int> numbers;
};

struct Options {
    std::string deployment;
    std::string now;       // "YYYY-MM-DDTHH:MM", empty: the real clock
    std::string timeZone;  // empty: the system's
    int width = 375;
    int height = 667;
    std::string dataDir;  // empty: a fresh folder
    std::vector<Command> commands;
};

// Reads the command line; on a mistake writes why to `errors` and gives nothing.
std::optional<Options> parseArguments(int argc, char** argv, std::ostream& errors);

// How long the tool waits for the application to become idle after a command.
constexpr int idleTimeoutMs = 40000;

// Waits for idle; a time-out marks the next dump.
void settle();

// Runs the commands in order, printing dumps to `out`; waits for start-up to
// settle before the first command other than `peek`. Returns the exit
// status: 0, or 3 after a command that could not be carried out (its
// "error:" line and a dump are printed first).
int runCommands(const std::vector<Command>& commands, std::ostream& out);

}  // namespace drive
