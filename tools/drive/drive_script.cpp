/*
 * Drives the app from the command line. parseArguments reads "--name value" options up to the
 * first other word and turns each remaining word into a checked Command. runCommands then replays
 * the commands through the platform driver, waiting for the UI to go idle after each action. On
 * the first action whose target is missing it prints the reason and a state dump and stops with
 * exit code 3.
 */
#include "drive_script.h"

#include <charconv>

#include "platform/application.h"
#include "platform/driver.h"
#include "platform/json.h"
#include "platform/runtime.h"

namespace drive {

namespace {

// Commands without an argument, and those that need one.
const std::vector<std::string> bareCommands = {"outside", "clear", "back", "active", "background", "dump", "peek"};
const std::vector<std::string> argumentCommands = {"menu",   "row",    "tap",  "dialog", "type",
                                                   "keys",   "marker", "drag", "wait",   "shot"};

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

// The whole text must be a number with no sign or trailing characters, and within int range.
// Negative values are refused, so "", "5a", "+5" and "-3" all fail.
bool readInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "X1,Y1,X2,Y2": the two ends of a drag, in window dip.
bool parseDrag(const std::string& text, std::vector<int>& ends) {
    constexpr std::size_t count = 4;
    ends.assign(count, 0);
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The first three fields end at a comma and the fourth takes the rest. "10,20,30,40" gives
        // {10,20,30,40}; with a fifth field, the last part becomes "40,50" and fails readInt.
        const std::size_t comma = i + 1 < count ? text.find(',', start) : text.size();
        if (comma == std::string::npos || !readInt(text.substr(start, comma - start), ends[i])) return false;
        start = comma + 1;
    }
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!readInt(text.substr(0, x), w) || !readInt(text.substr(x + 1), h)) return false;
    // Both sides must lie in 100..4000, and the outputs are written only on success: "375x667"
    // passes, "50x50" fails.
    if (w < 100 || h < 100 || w > 4000 || h > 4000) return false;
    width = w;
    height = h;
    return true;
}

std::optional<Command> parseCommand(const std::string& word, std::ostream& errors) {
    const auto colon = word.find(':');
    // The name is the text before the first colon; "row:3" gives name "row", argument "3" and
    // numbers {3}.
    Command command{word.substr(0, colon), colon == std::string::npos ? "" : word.substr(colon + 1), word, {}};
    // A colon picks the list the name must be in. "back:" is unknown, and "tap" without a colon is
    // unknown too, while "tap:" is accepted with an empty argument.
    if (colon == std::string::npos ? contains(bareCommands, command.name) : contains(argumentCommands, command.name)) {
        const bool numeric = command.name == "row" || command.name == "marker" || command.name == "wait";
        if (numeric) {
            int number = 0;
            if (!readInt(command.argument, number)) {
                errors << "civora-drive: " << word << ": a number is expected after \"" << command.name << ":\"\n";
                return std::nullopt;
            }
            command.numbers = {number};
        }
        // Only row, marker, wait and drag fill numbers, and act reads them with at() relying on
        // this.
        if (command.name == "drag" && !parseDrag(command.argument, command.numbers)) {
            errors << "civora-drive: " << word << ": four numbers X1,Y1,X2,Y2 are expected after \"drag:\"\n";
            return std::nullopt;
        }
        return command;
    }
    errors << "civora-drive: unknown command \"" << word << "\"\n";
    return std::nullopt;
}

void printDump(std::ostream& out) {
    out << platform::toJson(platform::driver::dump()) << '\n';
    out.flush();
    // Clears the timed-out flag that settle raises, so it does not carry over past this dump.
    platform::driver::setTimedOut(false);
}

// "TEXT#2" gives TEXT and occurrence 2; a "#" not followed by a number belongs to the text.
std::pair<std::string, int> withOccurrence(const std::string& argument) {
    const auto hash = argument.rfind('#');
    int occurrence = 0;
    // The last "#" counts, and the number must be at least 1. "Salva#2" gives ("Salva", 2), while
    // "A#0" and "A#b" stay whole with occurrence 1.
    if (hash != std::string::npos && readInt(argument.substr(hash + 1), occurrence) && occurrence >= 1)
        return {argument.substr(0, hash), occurrence};
    return {argument, 1};
}

// Carries out one action; false when its target is missing.
bool act(const Command& c) {
    namespace driver = platform::driver;
    const std::vector<int>& n = c.numbers;
    if (c.name == "menu") {
        auto [text, occurrence] = withOccurrence(c.argument);
        return driver::openMenu(text, occurrence);
    }
    if (c.name == "row") return driver::tapRow(n.at(0));
    if (c.name == "tap") {
        // A leading "#" picks an element by tag instead of by its text.
        if (!c.argument.empty() && c.argument.front() == '#') return driver::tapTag(c.argument.substr(1));
        return driver::tapText(c.argument);
    }
    if (c.name == "dialog") return driver::tapDialogButton(c.argument);
    if (c.name == "outside") return driver::tapOutsideDialog();
    if (c.name == "type") return driver::typeText(c.argument);
    if (c.name == "keys") return driver::pressKeys(c.argument);
    if (c.name == "clear") return driver::clearText();
    if (c.name == "back") return driver::back();
    if (c.name == "marker") return driver::tapMarker(n.at(0));
    if (c.name == "drag") return driver::drag(n.at(0), n.at(1), n.at(2), n.at(3));
    if (c.name == "shot") return driver::screenshot(c.argument);
    if (c.name == "active") {
        platform::becomeActive();
        return true;
    }
    if (c.name == "background") {
        platform::enterBackground();
        return true;
    }
    // wait and peek never reach act; runCommands handles them first.
    return true;  // dump: nothing to do before the dump itself
}

}  // namespace

std::optional<Options> parseArguments(int argc, char** argv, std::ostream& errors) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options must come before commands: the first word not starting with "--" ends option
        // parsing.
        if (arg.rfind("--", 0) != 0) break;
        // Every option takes the next word as its value.
        if (i + 1 >= argc) {
            errors << "civora-drive: " << arg << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--deployment") {
            options.deployment = value;
        } else if (arg == "--now") {
            options.now = value;
        } else if (arg == "--tz") {
            options.timeZone = value;
        } else if (arg == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                errors << "civora-drive: --size wants WIDTHxHEIGHT, e.g. 375x667\n";
                return std::nullopt;
            }
        } else if (arg == "--data-dir") {
            options.dataDir = value;
        } else {
            errors << "civora-drive: unknown option " << arg << "\n";
            return std::nullopt;
        }
    }
    if (options.deployment.empty()) {
        errors << "civora-drive: --deployment FILE is required\n";
        return std::nullopt;
    }
    // An empty command list is accepted.
    for (; i < argc; ++i) {
        auto command = parseCommand(argv[i], errors);
        if (!command) return std::nullopt;
        options.commands.push_back(*command);
    }
    return options;
}

void settle() {
    // A timeout only raises the flag; the run goes on.
    if (!platform::driver::waitIdle(idleTimeoutMs)) platform::driver::setTimedOut(true);
}

int runCommands(const std::vector<Command>& commands, std::ostream& out) {
    // Peeks before any other command look at the screen before start-up settles.
    bool started = false;
    for (const Command& c : commands) {
        // Start-up settles once, before the first command that is not peek; a leading wait
        // therefore settles first too.
        if (!started && c.name != "peek") {
            settle();
            started = true;
        }
        // Events are processed for the given number without acting, and no settle follows.
        if (c.name == "wait") {
            platform::Runtime::processEvents(c.numbers.at(0));
            continue;
        }
        if (c.name == "peek") {
            printDump(out);
            continue;
        }
        const bool done = act(c);
        if (!done) {
            const std::string& why = platform::driver::lastError();
            out << "error: " << c.text << ": " << (why.empty() ? "cannot be carried out" : why) << '\n';
            printDump(out);
            // A failed action prints the driver's reason (or a default), dumps the screen state
            // and ends the run with 3.
            return 3;
        }
        settle();
        // dump prints only after the settle, so it shows the state once the UI is idle.
        if (c.name == "dump") printDump(out);
    }
    return 0;
}

}  // namespace drive
