/*
 * Maps each /upload/ request to a file under municipality/upload/ of the data folder by putting
 * those two segments in front of the request's own path segments.
 */
#include "municipality_site.h"

#include "text.h"

namespace devserver {

void addMunicipalitySiteRoutes(httplib::Server& server, const ServerContext& context) {
    server.Get(R"(/upload/(.+))", [&context](const httplib::Request& req, httplib::Response& res) {
        auto segments = splitPath(req.matches[1].str());
        segments.insert(segments.begin(), {"municipality", "upload"});
        context.serveDataFile(res, segments);
    });
}

}  // namespace devserver
