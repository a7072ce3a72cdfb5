/*
 * Reads the command line as name and value pairs into Options, throwing std::invalid_argument on
 * the first unusable argument. Every option takes a value, and a repeated option keeps its last
 * value. After the loop the data folder and the port must both have been given; the port's -1
 * default marks it as absent.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>

#include "placeholders.h"

namespace devserver {

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value after " + name);
        const std::string value = argv[++i];
        if (name == "--data") {
            options.dataDir = value;
        } else if (name == "--port") {
            // The whole value must be digits within 0 to 65535: 8080x stops at x and is refused,
            // and -1 parses but fails the range check.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
            if (error != std::errc() || end != value.data() + value.size() || options.port < 0 ||
                options.port > 65535)
                throw std::invalid_argument("not a port: " + value);
        } else if (name == "--today") {
            std::chrono::sys_days day;
            if (!parseIsoDate(value, day))
                throw std::invalid_argument("not a date (yyyy-MM-dd): " + value);
            options.today = day;
        } else if (name == "--write-deployment") {
            options.deploymentOut = value;
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    if (options.dataDir.empty())
        throw std::invalid_argument("--data is required");
    if (options.port < 0)
        throw std::invalid_argument("--port is required");
    return options;
}

}  // namespace devserver
