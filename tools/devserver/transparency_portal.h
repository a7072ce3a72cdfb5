#pragma once
// The municipal transparency portal, made from the acts of demo/news/:
//   GET /web/albo/storico-atti/-/papca/display/<ID>   the act's page (HTML)
//   GET /web/albo/documenti/<ID>/<N>.pdf              attachment N (from 1)
//                                                     of act ID, as a PDF

#include <httplib.h>

#include "server_context.h"

namespace devserver {

void addTransparencyPortalRoutes(httplib::Server& server, const ServerContext& context);

}  // namespace devserver
