// civora-devserver: the demo town as every remote service of the app, on the
// loopback interface only.

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <thread>

#include <httplib.h>

#include "config_repositories.h"
#include "demo_deployment.h"
#include "graph_api.h"
#include "map_tiles.h"
#include "municipality_site.h"
#include "news_service.h"
#include "open_data_portal.h"
#include "options.h"
#include "outside_pages.h"
#include "request_log.h"
#include "server_context.h"
#include "transparency_portal.h"

namespace {

using namespace devserver;

// The logger sees every request. The exception handler turns anything a route throws into a 500
// carrying its message. The error handler fills only empty bodies, so routes that write their own
// JSON 400 or 404 body keep it.
void installHandlers(httplib::Server& server) {
    server.set_logger(logRequest);
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        std::string reason = "unknown error";
        try {
            // Rethrowing is the only way to reach the exception held by the pointer; anything not
            // derived from std::exception leaves the reason as unknown error.
            std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            reason = caught.what();
        } catch (...) {
        }
        std::cerr << "error in " << req.path << ": " << reason << '\n';
        res.status = 500;
        res.set_content("500: " + reason + "\n", "text/plain; charset=utf-8");
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status == 404)
            res.set_content("404: Not Found\n", "text/plain; charset=utf-8");
        else if (res.body.empty() && res.status == 400)
            res.set_content("400: Bad Request\n", "text/plain; charset=utf-8");
    });
}

int run(const Options& options) {
    // SIGINT and SIGTERM go to one waiting thread (blocked everywhere else,
    // so the server's workers inherit the mask); a closed client must not
    // end the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask must be set before the server starts its worker threads, because threads inherit
    // the mask of the thread that creates them; this leaves the stopper as the only thread that
    // takes SIGINT or SIGTERM.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client that has closed raises SIGPIPE, whose default action would end the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    const DataFolder data(options.dataDir);
    const auto deploymentFile = data.root() / "deployment.json";
    const DemoTokens tokens = readDemoTokens(deploymentFile);

    httplib::Server server;
    // With port 0 the system picks a free port and its number comes back, and a failure shows as a
    // number not above zero; a fixed port is bound only by the second half of the check below.
    const int port = options.port == 0 ? server.bind_to_any_port("127.0.0.1") : options.port;
    if (port <= 0 || (options.port != 0 && !server.bind_to_port("127.0.0.1", port))) {
        std::cerr << "civora-devserver: cannot listen on 127.0.0.1:" << options.port << '\n';
        return 1;
    }

    // Built after binding so that serverBase names the port actually in use; the routes keep
    // references to this context and to data, which live until run returns.
    const ServerContext context{data, "http://127.0.0.1:" + std::to_string(port), options.today, tokens.graphToken,
                                tokens.openDataToken, tokens.mapsKey};
    installHandlers(server);
    addConfigRepositoryRoutes(server, context);
    addNewsServiceRoutes(server, context);
    addGraphApiRoutes(server, context);
    addOpenDataPortalRoutes(server, context);
    addMapTileRoutes(server, context);
    addMunicipalitySiteRoutes(server, context);
    addTransparencyPortalRoutes(server, context);
    addOutsidePageRoutes(server);

    // Written after binding so the file carries the real port, also when --port 0 chose it.
    if (!options.deploymentOut.empty())
        writeDeploymentForPort(deploymentFile, port, options.deploymentOut);

    // sigwait consumes the blocked SIGINT or SIGTERM, and stop then makes listen_after_bind return
    // on the main thread.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::cout << "civora-devserver: serving " << data.root().string() << " on " << context.serverBase << std::endl;
    const bool listened = server.listen_after_bind();
    if (!listened) {
        // Wake the stopper so that it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
    }
    stopper.join();
    return listened ? 0 : 1;
}

}  // namespace

// Exit status is 0 for --help or a clean stop, 2 for unusable arguments or an exception out of
// run, and 1 when binding or listening fails; --help is recognised only as the sole argument.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::cerr << "civora-devserver: " << error.what() << '\n' << kUsage;
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "civora-devserver: " << error.what() << '\n';
        return 2;
    }
}
