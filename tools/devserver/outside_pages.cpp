/*
 * Answers the links the app opens outside itself with small HTML pages built by page, which
 * escapes both title and body so the request's own text, the id or the q value, appears as text
 * and never as markup.
 */
#include "outside_pages.h"

#include "text.h"

namespace devserver {

namespace {

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
           "</title></head><body>\n<h1>" + escapeHtml(title) + "</h1>\n<p>" + escapeHtml(body) +
           "</p>\n</body></html>\n";
}

}  // namespace

void addOutsidePageRoutes(httplib::Server& server) {
    server.Get(R"(/social/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(page("Evento " + req.matches[1].str(),
                             "Pagina dimostrativa dell'evento sul social network."),
                        "text/html; charset=utf-8");
    });
    server.Get("/", [](const httplib::Request& req, httplib::Response& res) {
        // Without q the root answers 404 with an empty body, which the server's error handler then
        // fills with its plain-text 404 line.
        if (!req.has_param("q")) {
            res.status = 404;
            return;
        }
        res.set_content(page("Mappa", "Posizione richiesta: " + req.get_param_value("q")),
                        "text/html; charset=utf-8");
    });
}

}  // namespace devserver
