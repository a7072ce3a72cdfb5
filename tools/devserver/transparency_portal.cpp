/*
 * Serves the demo's transparency portal from the acts the news service exposes. Each route pulls
 * the numeric act id, and the attachment number for documents, out of its regex match. It fetches
 * the act and its attachments, answers 404 when either is absent, and renders either an HTML page
 * or a small generated PDF. Both handlers read the shared context only.
 */
#include "transparency_portal.h"

#include "news_service.h"
#include "pdf_document.h"
#include "text.h"

namespace devserver {

namespace {

// "2026-12-10T00:00:00" -> "10/12/2026"
std::string shortDate(const std::string& dateTime) {
    // Characters are taken by position, so only an ISO date-time prefix gives a sensible result;
    // anything shorter than ten characters is returned unchanged.
    if (dateTime.size() < 10)
        return dateTime;
    return dateTime.substr(8, 2) + "/" + dateTime.substr(5, 2) + "/" + dateTime.substr(0, 4);
}

std::string actPage(const nlohmann::ordered_json& act, const nlohmann::ordered_json& attachments) {
    // Every act field passes through escapeHtml, both in the body and in the href values below.
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\">"
        "<title>Albo pretorio - Comune di Orvenzo</title></head><body>\n"
        "<h1>Comune di Orvenzo &middot; Storico atti</h1>\n<h2>" + escapeHtml(actField(act, "SOTTOCATEGORIA")) +
        " n. " + escapeHtml(actField(act, "ATTO_NUM")) + "/" + escapeHtml(actField(act, "ATTO_ANNO")) + "</h2>\n<p><b>" +
        escapeHtml(actField(act, "OGGETTO")) + "</b></p>\n<ul>\n"
        "<li>Registro: " + escapeHtml(actField(act, "REG_NUM")) + "/" + escapeHtml(actField(act, "REG_ANNO")) + "</li>\n"
        "<li>Data registrazione: " + escapeHtml(shortDate(actField(act, "DATA_REG"))) + "</li>\n"
        "<li>Data documento: " + escapeHtml(shortDate(actField(act, "DATA_DOC"))) + "</li>\n"
        "<li>Proponente: " + escapeHtml(actField(act, "PROPONENTE")) + "</li>\n</ul>\n<h3>Documenti</h3>\n<ul>\n";
    // Attachment links are used as they stand, so their targets are whatever the act data holds.
    for (const auto& attachment : attachments)
        html += "<li><a href=\"" + escapeHtml(actField(attachment, "LINK")) + "\">" +
                escapeHtml(actField(attachment, "TITOLO")) + "</a></li>\n";
    return html + "</ul>\n</body></html>\n";
}

void serveActPage(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1].str();
    const auto act = actById(context, id);
    // A null act means the id is unknown and the answer is 404.
    if (act.is_null()) {
        res.status = 404;
        return;
    }
    res.set_content(actPage(act, attachmentsOf(context, id)), "text/html; charset=utf-8");
}

void serveDocument(const ServerContext& context, const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1].str();
    // The route allows at most six digits, so stoul cannot overflow here.
    const size_t number = std::stoul(req.matches[2].str());
    const auto act = actById(context, id);
    const auto attachments = attachmentsOf(context, id);
    // N counts from 1: 0 or a number past the last attachment answers 404, as does an unknown act.
    if (act.is_null() || number == 0 || number > attachments.size()) {
        res.status = 404;
        return;
    }
    const auto& attachment = attachments[number - 1];
    const std::string pdf = makePdf({
        {"Comune di Orvenzo", true, 16},
        {actField(act, "SOTTOCATEGORIA") + " n. " + actField(act, "ATTO_NUM") + "/" + actField(act, "ATTO_ANNO") +
             " del " + shortDate(actField(act, "DATA_DOC")),
         true, 12},
        {"Oggetto: " + actField(act, "OGGETTO"), false, 11},
        {actField(attachment, "TITOLO"), true, 11},
        {"Proponente: " + actField(act, "PROPONENTE"), false, 10},
        {"Documento dimostrativo: il testo integrale è depositato presso l'Ufficio Segreteria.", false, 10},
    });
    res.set_content(pdf, "application/pdf");
}

}  // namespace

void addTransparencyPortalRoutes(httplib::Server& server, const ServerContext& context) {
    // Handlers capture the context by reference, so it must outlive the server.
    server.Get(R"(/web/albo/storico-atti/-/papca/display/(\d+))",
               [&context](const httplib::Request& req, httplib::Response& res) { serveActPage(context, req, res); });
    server.Get(R"(/web/albo/documenti/(\d+)/(\d{1,6})\.pdf)",
               [&context](const httplib::Request& req, httplib::Response& res) { serveDocument(context, req, res); });
}

}  // namespace devserver
