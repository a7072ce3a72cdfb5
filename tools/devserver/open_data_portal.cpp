/*
 * Serves files under opendata/ of the data folder once the $$app_token query parameter equals the
 * context's open-data token; the token is checked before the path, so a bad token gets 403 even
 * for a file that does not exist.
 */
#include "open_data_portal.h"

#include "text.h"

namespace devserver {

void addOpenDataPortalRoutes(httplib::Server& server, const ServerContext& context) {
    server.Get(R"(/opendata/(.+))", [&context](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("$$app_token") != context.openDataToken) {
            sendJson(res, {{"code", "invalid_app_token"}, {"error", true}, {"message", "Invalid app_token specified"}},
                     403);
            return;
        }
        auto segments = splitPath(req.matches[1].str());
        segments.insert(segments.begin(), "opendata");
        context.serveDataFile(res, segments);
    });
}

}  // namespace devserver
