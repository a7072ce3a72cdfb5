// The civora program: reads its arguments and the deployment settings, then
// starts the runtime and launches the main module in a phone-sized window.
//
//   civora [--deployment FILE] [--size WxH]

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/application.h"
#include "platform/deployment.h"
#include "platform/runtime.h"
#include "shell/main.h"

namespace {

struct Arguments {
    std::string deployment = "deployment.json";
    int width = 375;
    int height = 667;
};

bool parseSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 100 || h < 100 || w > 4000 || h > 4000) return false;
    width = w;
    height = h;
    return true;
}

// Reads the arguments; on a mistake prints why and returns false.
bool parseArguments(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--deployment" && hasValue) {
            args.deployment = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], args.width, args.height)) {
                std::fprintf(stderr, "civora: --size wants WIDTHxHEIGHT, e.g. 375x667\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "civora: unknown argument %s\nusage: civora [--deployment FILE] [--size WxH]\n",
                         arg.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv);
    Arguments args;
    if (!parseArguments(argc, argv, args)) return 2;
    try {
        platform::setDeployment(platform::Deployment::load(args.deployment));
    } catch (const platform::DeploymentError& e) {
        std::fprintf(stderr, "civora: %s\n", e.what());
        return 2;
    }
    platform::setUrlOpener(platform::systemUrlOpener());
    platform::launch(civora::Main::instance(), platform::LaunchOptions{args.width, args.height, true});
    return runtime.exec();
}
