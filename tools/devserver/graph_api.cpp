/*
 * Answers the demo's graph API routes and its CDN picture route. A graph request first passes
 * admitted, which checks the access token and then the User-Agent. serveGraph then checks the
 * version and maps the node and optional edge from the route's capture groups to a JSON file under
 * graph/. Every refusal goes through sendGraphError, so all graph errors share one JSON shape and
 * status 400.
 */
#include "graph_api.h"

#include "text.h"

namespace devserver {

namespace {

void sendGraphError(httplib::Response& res, const std::string& message, const std::string& type, int code) {
    sendJson(res, {{"error", {{"message", message}, {"type", type}, {"code", code}, {"fbtrace_id", "CivoraDemo"}}}},
             400);
}

// False (and the error answered) when the request lacks what the graph
// service asks of every caller.
bool admitted(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    // The checks run in this order and the first failure decides the answer: a request with a
    // wrong token and no User-Agent gets code 190, not 100.
    if (!req.has_param("access_token")) {
        sendGraphError(res, "An access token is required to request this resource.", "OAuthException", 104);
        return false;
    }
    if (req.get_param_value("access_token") != context.graphToken) {
        sendGraphError(res, "Invalid OAuth access token - Cannot parse access token", "OAuthException", 190);
        return false;
    }
    if (req.get_header_value("User-Agent").empty()) {
        sendGraphError(res, "A User-Agent header is required.", "GraphMethodException", 100);
        return false;
    }
    return true;
}

void serveGraph(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    if (!admitted(context, req, res))
        return;
    // The version is checked only after admission, so a bad token outranks an unknown version;
    // group 3 is optional in the route pattern and reads as empty when absent.
    const std::string version = req.matches[1].str();
    const std::string node = req.matches[2].str();
    const std::string edge = req.matches[3].str();
    if (version != "v2.9") {
        sendGraphError(res, "Unknown path components: /" + version, "OAuthException", 2500);
        return;
    }
    // Example: /graph/v2.9/orvenzo/events resolves graph/orvenzo/events.json, while
    // /graph/v2.9/orvenzo resolves graph/orvenzo/page.json.
    const auto file = context.data.resolveFile({"graph", node, edge.empty() ? "page.json" : edge + ".json"});
    if (!file) {
        sendGraphError(res, "Unsupported get request. Object with ID '" + node + "' does not exist.",
                       "GraphMethodException", 100);
        return;
    }
    context.sendFile(res, *file);
}

}  // namespace

void addGraphApiRoutes(httplib::Server& server, const ServerContext& context) {
    server.Get(R"(/graph/([^/]+)/([^/]+)(?:/([^/]+))?/?)",
               [&context](const httplib::Request& req, httplib::Response& res) { serveGraph(context, req, res); });
    server.Get(R"(/cdn/(.+))", [&context](const httplib::Request& req, httplib::Response& res) {
        auto segments = splitPath(req.matches[1].str());
        segments.insert(segments.begin(), "cdn");
        context.serveDataFile(res, segments);
    });
}

}  // namespace devserver
