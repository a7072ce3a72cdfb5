#pragma once
// The social network's graph API and its picture host, from demo/graph/ and demo/cdn/:
//   GET /graph/v2.9/<page>?...&access_token=T          graph/<page>/page.json
//   GET /graph/v2.9/<page>/events?...&access_token=T   graph/<page>/events.json
//   GET /cdn/<path>                                     cdn/<path> (no token)
// Graph requests need the demo deployment's graphToken and a User-Agent
// header; otherwise they get status 400 and the service's JSON error body.

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addGraphApiRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
