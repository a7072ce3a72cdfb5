#pragma once
// The regional open-data portal, from demo/opendata/:
//   GET /opendata/<path>?$$app_token=T   opendata/<path>
// A missing or wrong application token gets status 403 and the portal's JSON error.

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addOpenDataPortalRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
