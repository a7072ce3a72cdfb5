#pragma once
// HTTP jobs. A job is created with a name and the module that receives its
// JobDone. download() starts a new request and submits it on the next turn of
// the main loop, so headers set right after it still go out (and only with
// that request). Only http and https addresses are fetched; no cache, 30 s
// timeout, a bounded body, success only for statuses 200-299; a failure logs
// "ResponseError: <reason>, status code: <status>".

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "module.h"

namespace platform {

class HttpJob : public Object, public std::enable_shared_from_this<HttpJob> {
public:
    static std::shared_ptr<HttpJob> create(std::string name, Module& target);
    ~HttpJob() override;

    void download(const std::string& url);
    // GET with query parameters: "?" name=value joined by "&", UTF-8 percent-encoded.
    void download2(const std::string& url, const std::vector<std::pair<std::string, std::string>>& params);
    void setHeader(const std::string& name, const std::string& value);
    // Drops the download under way, if any: its request is aborted (or never
    // goes out) and no JobDone is raised for it.
    void cancel();
    // The largest body this job reads, in bytes; a longer one fails the
    // download as a transfer error and what was read is dropped.
    void setMaxBodyBytes(std::int64_t bytes) { maxBodyBytes_ = bytes; }
    std::int64_t maxBodyBytes() const { return maxBodyBytes_; }
    // Every job's limit unless it asks for another: above any answer the features read.
    static constexpr std::int64_t defaultMaxBodyBytes = 32 * 1024 * 1024;

    const std::string& jobName() const { return name_; }
    const std::string& url() const { return url_; }
    bool success() const { return success_; }
    int status() const { return status_; }
    const std::string& errorMessage() const { return error_; }
    // A header of the answer (its name in any case), failed or not; empty when it has none.
    std::string responseHeader(const std::string& name) const;

    std::string getString() const;                              // body as UTF-8
    std::string getString2(const std::string& charset) const;   // body in a named character set, as UTF-8
    const std::string& getBytes() const { return body_; }
    Bitmap getBitmap() const;  // throws Error("Error loading image.")
    void release();

    // co_await job->done(): waits for this job's JobDone on its target module.
    EventWait done();

    std::string toText() const override;

    // Timeout for every request, in ms (tests shorten it).
    static void setTimeoutMs(int ms);
    static int timeoutMs();
    // Jobs submitted and not yet done (the drive tool's idle test).
    static int inFlight();

    struct Impl;

private:
    HttpJob(std::string name, Module& target);
    void submit();
    using Headers = std::vector<std::pair<std::string, std::string>>;
    void finish(bool ok, int status, std::string body, std::string error, Headers headers);

    std::string name_;
    std::weak_ptr<Module> target_;
    Module* targetRaw_;
    std::string url_;
    Headers headers_;
    Headers responseHeaders_;
    bool success_ = false;
    int status_ = 0;
    std::string error_;
    std::string body_;
    std::int64_t maxBodyBytes_ = defaultMaxBodyBytes;
    std::unique_ptr<Impl> impl_;
    friend struct Impl;
};
using HttpJobPtr = std::shared_ptr<HttpJob>;

// Percent-encodes a query value as UTF-8 (a space gives %20).
std::string encodeQueryValue(const std::string& value);
// Percent-encodes a text as one segment of an address's path: as a query
// value, only unreserved characters stay ("/" and quotes are encoded too).
std::string encodePathSegment(const std::string& value);

}  // namespace platform
