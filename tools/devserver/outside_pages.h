#pragma once
// Pages that the app opens outside itself, so that a desktop browser lands
// somewhere in the demo:
//   GET /social/<id>        an event's page on the social network
//   GET /?q=<lat>,<lon>     the maps application's view of a position

#include <httplib.h>



namespace devserver {

void addOutsidePageRoutes(httplib::Server& server);

}  // namespace devserver
