// HTTP client on libcurl: GET requests on one worker thread of its own (all
// transfers at once, through curl's multi interface), completions delivered
// on the main thread through the scheduler's queue.
//
// Defaults: connect time-out 10 s, total time-out 30 s, body cap 4 MiB
// (a larger body fails the request with an error text, status as received).
// TLS is verified against the system's certificates. Redirects: at most 5,
// to http or https only; a request that starts on https follows only https
// redirects (a redirect to http fails the request). A request is retained by
// the client from send() until its callback has run; callers release their
// own reference right after send().
//
// Lifetime: destroyInstance() (the host at exit, tests) stops the worker,
// joins it, and drops pending completions: no callback runs after it.
//
// Virtual clock. A host that steps virtual time (scripts, headless runs)
// calls awaitVirtualFrame() before every frame. From its first call on, the
// client counts time-outs in the Director's virtual time, so results do not
// depend on how fast the machine is, and no peer can hold a script's real
// running time for long:
//  - Before each frame the host waits for requests in flight, but for each
//    request at most kVirtualGraceSeconds of real time in all. An answer
//    within that time runs its callback in the next frame, every time.
//  - A request not finished when its time-outs have passed in virtual time
//    (connect: sent and not connected; total: sent and not done) fails as
//    timed out, in the first frame at or after that virtual moment, with
//    the code of curl's own time-out (-28) and no body, however much of an
//    answer had come in.
//  - A request past its real grace and before its virtual deadline keeps
//    running while virtual time moves; should it finish, its callback runs
//    in whichever frame it lands (only a peer that takes longer than the
//    grace to answer can make a run differ).
// waitForIdle() is the plain real-time wait (tests).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;

    HttpRequest() = default;
    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setResponseCallback(const Callback& cb) { callback_ = cb; }
    const Callback& getCallback() const { return callback_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::string tag_;
    Callback callback_;
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;
    HttpRequest* getHttpRequest() const { return request_; }
    // True when the transfer completed and the status is 2xx.
    bool isSucceed() const { return succeed_; }
    // HTTP status, or 0 / a negative curl code when no response arrived.
    long getResponseCode() const { return code_; }
    const char* getErrorBuffer() const { return error_.c_str(); }
    std::vector<char>* getResponseData() { return &data_; }

private:
    friend class HttpClient;
    HttpRequest* request_;
    bool succeed_ = false;
    long code_ = 0;
    std::string error_;
    std::vector<char> data_;
};

class HttpClient {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    // Real time a virtual-clock host waits for one request, over all frames.
    static constexpr double kVirtualGraceSeconds = 1.0;

    // Main thread only, like the setters below. The time-outs and the cap in
    // force at send() apply to that request; a time-out of 0 or less means
    // the default. Only http and https URLs are fetched (redirects as above);
    // any other URL completes as a failure.
    void send(HttpRequest* request);
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { totalTimeout_ = seconds; }
    int getTimeoutForRead() const { return totalTimeout_; }
    void setMaxBodyBytes(size_t n) { maxBody_ = n; }
    size_t getMaxBodyBytes() const { return maxBody_; }
    // The User-Agent of every request sent from now on, for the whole
    // process (it outlives destroyInstance()); the host names its app here
    // at start-up. Main thread only. "" (the default) sends none.
    static void setUserAgent(const std::string& agent);
    static const std::string& getUserAgent();
    // Tests: trust the certificates of this PEM file instead of the system's
    // ("" = the system's again).
    void setCaFileForTests(const std::string& path) { caFile_ = path; }

    // Requests sent and not yet completed on the worker.
    size_t inFlight() const;
    // Blocks until inFlight() is 0 or `seconds` of real time pass.
    bool waitForIdle(double seconds);
    // Main thread, before each frame of a virtual-clock host (see above).
    void awaitVirtualFrame();
    bool countsVirtualTime() const { return virtualTime_; }

private:
    struct Job;
    HttpClient();
    ~HttpClient();
    void workerLoop();
    bool start(Job& job);
    void finish(Job& job, int result);
    void deliver(unsigned long id);

    int connectTimeout_ = 10;
    int totalTimeout_ = 30;
    size_t maxBody_ = 4u << 20;
    std::string caFile_;
    bool virtualTime_ = false;
    mutable std::mutex mutex_;
    std::condition_variable idleCv_;
    // Every request from send() to its delivery (the worker holds pointers
    // to those it runs; entries are erased on the main thread only).
    std::map<unsigned long, std::unique_ptr<Job>> jobs_;
    size_t inFlight_ = 0;  // sent, completion not yet queued for the main thread
    std::atomic<bool> stopping_{false};
    std::thread worker_;
    unsigned long generation_ = 0;
    unsigned long nextId_ = 1;
    void* multi_ = nullptr;  // the worker's CURLM, woken to abort at shutdown
};

}  // namespace engine
