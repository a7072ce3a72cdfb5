/*
 * Builds request addresses and header lists for HttpJob, and hands the answer back to the job's
 * module. Query values are percent-encoded byte by byte, and download2 appends them to the address
 * before passing it to download. setHeader and responseHeader match names without regard to ASCII
 * case. finish stores the answer and raises "jobdone" on the target module, which is the event
 * done() waits for.
 */
#include "http.h"

#include "error.h"
#include "log.h"

namespace platform {

namespace {

// One value shared by every job: timeoutMs() reads it, so setTimeoutMs affects only requests
// submitted after the call.
int requestTimeoutMs = 30000;

// Only ASCII letters are folded; every other byte, UTF-8 included, must match exactly, and names
// of different lengths fail at once.
bool sameHeaderName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string encodeQueryValue(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    // Reading each byte as unsigned char keeps bytes above 127 positive, so c >> 4 and c & 15
    // index hex within 0..15: "é" (UTF-8 C3 A9) gives %C3%A9.
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Uses the same unreserved set, so "/" becomes %2F and the value cannot split into two segments.
std::string encodePathSegment(const std::string& value) { return encodeQueryValue(value); }

void HttpJob::download2(const std::string& url, const std::vector<std::pair<std::string, std::string>>& params) {
    std::string full = url;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // The first pair opens the query: "a" with {x=1, y=2} gives "a?x=1&y=2", and an empty list
        // leaves the address unchanged.
        full += i == 0 ? '?' : '&';
        full += encodeQueryValue(params[i].first);
        full += '=';
        full += encodeQueryValue(params[i].second);
    }
    download(full);
}

void HttpJob::setHeader(const std::string& name, const std::string& value) {
    // A name already present in any case keeps its first spelling and position; only its value
    // changes.
    for (auto& header : headers_)
        if (sameHeaderName(header.first, name)) {
            header.second = value;
            return;
        }
    headers_.emplace_back(name, value);
}

std::string HttpJob::responseHeader(const std::string& name) const {
    // When the answer repeats a header, the first one wins.
    for (const auto& [key, value] : responseHeaders_)
        if (sameHeaderName(key, name)) return value;
    return {};
}

Bitmap HttpJob::getBitmap() const { return Bitmap::fromBytes(body_); }

void HttpJob::release() {
    body_.clear();
    // clear() alone keeps the body's capacity; shrink_to_fit asks for that memory back too.
    body_.shrink_to_fit();
    responseHeaders_.clear();
}

EventWait HttpJob::done() {
    std::shared_ptr<Module> owner = target_.lock();
    // targetRaw_ is set only for a module that no shared_ptr owned when the job was created.
    Module* target = owner ? owner.get() : targetRaw_;
    if (!target) throw Error("HttpJob \"" + name_ + "\": its module no longer exists.");
    return target->waitFor("jobdone", shared_from_this());
}

std::string HttpJob::toText() const { return "(HttpJob) " + name_; }

void HttpJob::setTimeoutMs(int ms) { requestTimeoutMs = ms; }

int HttpJob::timeoutMs() { return requestTimeoutMs; }

void HttpJob::finish(bool ok, int status, std::string body, std::string error, Headers headers) {
    success_ = ok;
    status_ = status;
    body_ = std::move(body);
    error_ = std::move(error);
    responseHeaders_ = std::move(headers);
    // Logged before the event, so the failure appears before any handler runs.
    if (!ok) log("ResponseError: " + error_ + ", status code: " + std::to_string(status_));
    std::shared_ptr<Module> owner = target_.lock();
    Module* target = owner ? owner.get() : targetRaw_;
    if (target) {
        auto self = shared_from_this();
        raiseEvent(*target, "", "jobdone", self, {Value(self)});
    }
}

}  // namespace platform
