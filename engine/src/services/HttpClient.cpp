// HTTP client: one worker thread runs libcurl; results go back to the main
// thread through the scheduler's queue.
//
// Ref counts are not atomic, so every retain/release of requests and
// responses happens on the main thread (send, delivery, destroyInstance);
// the worker only touches the plain data of its Job.
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

namespace {

HttpClient* s_instance = nullptr;
// Distinguishes the completions of one client from those of an earlier one
// still sitting in the scheduler's queue.
unsigned long s_generations = 0;

std::once_flag s_curlInit;

struct Transfer {
    std::vector<char>* data;
    size_t maxBody;
    bool overflow;
    // The blank line that ends the last header block was received: a reply
    // whose connection ends before it is no reply, whatever curl makes of it.
    bool headersDone;
};

size_t readHeader(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t n = size * nmemb;
    const std::string line(ptr, n);
    if (line.compare(0, 5, "HTTP/") == 0) t->headersDone = false;  // a new block: redirect, 100 Continue
    if (line == "\r\n" || line == "\n") t->headersDone = true;
    return n;
}

size_t writeBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    const size_t n = size * nmemb;
    if (n > t->maxBody - std::min(t->maxBody, t->data->size())) {
        // Past the cap: abort now rather than keep receiving.
        t->overflow = true;
        return 0;
    }
    t->data->insert(t->data->end(), ptr, ptr + n);
    return n;
}

// Loopback never goes through a proxy, whatever the environment says; the
// user's own no_proxy list is kept.
std::string noProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* var : {"no_proxy", "NO_PROXY"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            list += ",";
            list += v;
        }
    }
    return list;
}

}  // namespace

struct HttpClient::Job {
    unsigned long id = 0;
    HttpResponse* response = nullptr;  // holds one reference until delivery
    Scheduler* scheduler = nullptr;
    std::string url;
    long connectTimeoutMs = 0;  // curl's real-time limits; 0 = none (virtual time)
    long totalTimeoutMs = 0;
    size_t maxBody = 0;
    std::string caFile;
    std::string userAgent;
    // Virtual time; main thread only.
    double sentAt = 0;
    double connectSeconds = 0;
    double totalSeconds = 0;
    double graceLeft = 0;
    // Under the client's mutex.
    enum class State { QUEUED, RUNNING, DONE } state = State::QUEUED;
    std::string expired;   // set by the main thread: fail at once with this text
    bool settled = false;  // the completion is queued for the main thread
    // Set by the worker once the connection (TLS included) is up.
    std::atomic<bool> connected{false};
    // The worker's.
    CURL* easy = nullptr;
    CURLU* parsedUrl = nullptr;
    bool startsOnHttps = false;
    std::string noProxy;
    char errorText[CURL_ERROR_SIZE] = "";
    Transfer transfer{nullptr, 0, false, false};
    // The result, written by the worker before DONE.
    bool succeed = false;
    long code = 0;
    std::string error;
    std::vector<char> data;
};

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

HttpClient* HttpClient::getInstance() {
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* c = s_instance;
    if (!c) return;
    s_instance = nullptr;
    delete c;
}

HttpClient::HttpClient() {
    std::call_once(s_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    generation_ = ++s_generations;
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    // Nothing is delivered any more; drop what is left (main thread).
    for (auto& entry : jobs_) entry.second->response->release();
    jobs_.clear();
    inFlight_ = 0;
    idleCv_.notify_all();
}

namespace {
std::string& userAgentSetting() {
    static std::string agent;
    return agent;
}
}  // namespace

void HttpClient::setUserAgent(const std::string& agent) { userAgentSetting() = agent; }

const std::string& HttpClient::getUserAgent() { return userAgentSetting(); }

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        log("HTTP: send() without a request");
        return;
    }
    auto job = std::make_unique<Job>();
    job->response = new HttpResponse(request);
    job->scheduler = Director::getInstance()->getScheduler();
    job->url = request->getUrl();
    const int connect = connectTimeout_ > 0 ? connectTimeout_ : 10;
    const int total = totalTimeout_ > 0 ? totalTimeout_ : 30;
    job->connectSeconds = connect;
    job->totalSeconds = total;
    if (!virtualTime_) {
        job->connectTimeoutMs = 1000L * connect;
        job->totalTimeoutMs = 1000L * total;
    }
    job->maxBody = maxBody_;
    job->caFile = caFile_;
    job->userAgent = getUserAgent();
    job->sentAt = Director::getInstance()->getTotalTime();
    job->graceLeft = kVirtualGraceSeconds;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->id = nextId_++;
        ++inFlight_;
        jobs_[job->id] = std::move(job);
    }
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

size_t HttpClient::inFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

bool HttpClient::waitForIdle(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idleCv_.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                            [this] { return inFlight_ == 0; });
}

void HttpClient::awaitVirtualFrame() {
    virtualTime_ = true;
    const double now = Director::getInstance()->getTotalTime();
    std::unique_lock<std::mutex> lock(mutex_);
    if (inFlight_ == 0) return;

    // Requests whose time-outs have passed in virtual time fail now.
    bool expiredAny = false;
    for (auto& entry : jobs_) {
        Job& job = *entry.second;
        if (job.state == Job::State::DONE || !job.expired.empty()) continue;
        const double waited = now - job.sentAt + 1e-6;
        char text[96] = "";
        if (waited >= job.totalSeconds) {
            std::snprintf(text, sizeof text, "timed out after %g s (virtual time)", job.totalSeconds);
        } else if (!job.connected && waited >= job.connectSeconds) {
            std::snprintf(text, sizeof text, "connection timed out after %g s (virtual time)",
                          job.connectSeconds);
        }
        if (text[0]) {
            job.expired = text;
            expiredAny = true;
        }
    }
    if (expiredAny && multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));

    // Then wait: for completions the worker is queuing and for expired
    // requests briefly, for the others while they have real grace left.
    using Steady = std::chrono::steady_clock;
    const Steady::time_point begin = Steady::now();
    Steady::time_point last = begin;
    for (;;) {
        double wait = -1;
        bool finishing = false;
        for (auto& entry : jobs_) {
            const Job& job = *entry.second;
            if (job.settled) continue;
            if (job.state == Job::State::DONE || !job.expired.empty())
                finishing = true;
            else if (job.graceLeft > 0)
                wait = wait < 0 ? job.graceLeft : std::min(wait, job.graceLeft);
        }
        if (finishing) {
            // The worker answers these at once; a stuck one must not hang the host.
            if (Steady::now() - begin > std::chrono::seconds(5)) return;
            wait = wait < 0 ? 0.01 : std::min(wait, 0.01);
        }
        if (wait < 0) return;
        idleCv_.wait_for(lock, std::chrono::duration<double>(wait));
        const Steady::time_point t = Steady::now();
        const double spent = std::chrono::duration<double>(t - last).count();
        last = t;
        for (auto& entry : jobs_) {
            Job& job = *entry.second;
            if (!job.settled && job.state != Job::State::DONE) job.graceLeft -= spent;
        }
    }
}

namespace {

#if LIBCURL_VERSION_NUM >= 0x075000
// Called by curl once the connection is up (TLS included), before the request goes out.
int onConnected(void* job, char*, char*, int, int) {
    static_cast<std::atomic<bool>*>(job)->store(true);
    return CURL_PREREQFUNC_OK;
}
#endif

}  // namespace

bool HttpClient::start(Job& job) {
    job.transfer = Transfer{&job.data, job.maxBody, false, false};
    job.noProxy = noProxyList();
    CURL* h = curl_easy_init();
    job.parsedUrl = curl_url();
    if (!h || !job.parsedUrl) {
        if (h) curl_easy_cleanup(h);
        std::snprintf(job.errorText, sizeof job.errorText, "%s", "cannot create a curl handle");
        return false;
    }
    job.easy = h;
    // The URL is parsed once, here, and curl is given the parsed form: the
    // scheme that picks the redirect rule is the one curl fetches.
    const CURLUcode parsed = curl_url_set(job.parsedUrl, CURLUPART_URL, job.url.c_str(),
                                          CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (parsed != CURLUE_OK) {
        std::snprintf(job.errorText, sizeof job.errorText, "bad URL: %s", curl_url_strerror(parsed));
        return false;
    }
    char* scheme = nullptr;
    if (curl_url_get(job.parsedUrl, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
        job.startsOnHttps = ::strcasecmp(scheme, "https") == 0;
    curl_free(scheme);

    curl_easy_setopt(h, CURLOPT_CURLU, job.parsedUrl);
    curl_easy_setopt(h, CURLOPT_PRIVATE, &job);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only web URLs: a URL (or a redirect) must not make curl read files or
    // speak other protocols. Once on https, a redirect may not drop to http.
    const char* redirects = job.startsOnHttps ? "https" : "http,https";
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, redirects);
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(
        h, CURLOPT_REDIR_PROTOCOLS,
        static_cast<long>(job.startsOnHttps ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    if (job.connectTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    if (job.totalTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, job.totalTimeoutMs);
#if LIBCURL_VERSION_NUM >= 0x075000
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &job.connected);
#else
    job.connected = true;  // no way to tell: only the total time-out counts
#endif
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, job.caFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(h, CURLOPT_NOPROXY, job.noProxy.c_str());
    if (!job.userAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, job.userAgent.c_str());
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBody));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &job.transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &job.transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, job.errorText);
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), h) != CURLM_OK) {
        std::snprintf(job.errorText, sizeof job.errorText, "%s", "cannot start the transfer");
        return false;
    }
    return true;
}

void HttpClient::finish(Job& job, int result) {
    const auto rc = static_cast<CURLcode>(result);
    long code = 0;
    if (job.easy) {
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_cleanup(job.easy);
        job.easy = nullptr;
    }
    if (job.parsedUrl) curl_url_cleanup(job.parsedUrl);
    job.parsedUrl = nullptr;

    job.code = code;
    if (job.transfer.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        job.error = "body larger than " + std::to_string(job.maxBody) + " bytes";
        job.data.clear();
        job.data.shrink_to_fit();
    } else if (rc != CURLE_OK) {
        job.error = job.errorText[0] ? job.errorText : curl_easy_strerror(rc);
        if (job.startsOnHttps && rc == CURLE_UNSUPPORTED_PROTOCOL)
            job.error = "a redirect away from https is not followed (" + job.error + ")";
        if (code == 0) job.code = -static_cast<long>(rc);
        job.data.clear();  // an interrupted body is not the page
    } else if (!job.transfer.headersDone) {
        job.error = "the reply ended inside its headers";
        job.data.clear();
    } else if (code < 200 || code > 299) {
        job.error = "HTTP status " + std::to_string(code);
    } else {
        job.succeed = true;
    }
}

void HttpClient::workerLoop() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (!multi) {
        log("HTTP: cannot start curl; every request will wait until shutdown");
        return;
    }
    std::vector<Job*> running;
    const auto publish = [this](Job& job) {
        const unsigned long id = job.id;
        const unsigned long generation = generation_;
        Scheduler* scheduler = job.scheduler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job.state = Job::State::DONE;
        }
        // Queued before the request stops counting as in flight, so that a
        // host that waited for it knows the completion runs in the next frame.
        scheduler->runOnMainThread([generation, id] {
            HttpClient* c = s_instance;
            if (c && c->generation_ == generation) c->deliver(id);
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = jobs_.find(id);
            if (it != jobs_.end()) it->second->settled = true;
            --inFlight_;
        }
        idleCv_.notify_all();
    };
    const auto drop = [&](Job* job) {
        running.erase(std::remove(running.begin(), running.end(), job), running.end());
        if (job->easy) curl_multi_remove_handle(multi, job->easy);
    };

    for (;;) {
        std::vector<Job*> starting;
        std::vector<std::pair<Job*, std::string>> expiring;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            for (auto& entry : jobs_) {
                Job& job = *entry.second;
                if (job.state != Job::State::QUEUED) continue;
                job.state = Job::State::RUNNING;
                if (job.expired.empty())
                    starting.push_back(&job);
                else
                    expiring.emplace_back(&job, job.expired);  // never started
            }
            for (Job* job : running)
                if (!job->expired.empty()) expiring.emplace_back(job, job->expired);
        }
        for (Job* job : starting) {
            if (!start(*job)) {
                finish(*job, CURLE_URL_MALFORMAT);
                publish(*job);
            } else {
                running.push_back(job);
            }
        }
        for (auto& e : expiring) {
            drop(e.first);
            std::snprintf(e.first->errorText, sizeof e.first->errorText, "%s", e.second.c_str());
            finish(*e.first, CURLE_OPERATION_TIMEDOUT);
            // Whatever part of an answer came in by now depends on real time.
            e.first->code = -static_cast<long>(CURLE_OPERATION_TIMEDOUT);
            publish(*e.first);
        }
        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Read before the handle is removed: that frees the message.
            CURL* easy = msg->easy_handle;
            const CURLcode result = msg->data.result;
            Job* job = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&job));
            if (!job) continue;
            drop(job);
            finish(*job, result);
            publish(*job);
        }
        // Sleeps until a transfer needs attention, or send(), an expiry or
        // shutdown wakes it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: transfers under way are abandoned; nothing is delivered.
    for (Job* job : running) {
        curl_multi_remove_handle(multi, job->easy);
        curl_easy_cleanup(job->easy);
        job->easy = nullptr;
        if (job->parsedUrl) curl_url_cleanup(job->parsedUrl);
        job->parsedUrl = nullptr;
    }
}

void HttpClient::deliver(unsigned long id) {
    std::unique_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(id);
        if (it == jobs_.end() || it->second->state != Job::State::DONE) return;
        job = std::move(it->second);
        jobs_.erase(it);
    }
    HttpResponse* response = job->response;
    response->succeed_ = job->succeed;
    response->code_ = job->code;
    response->error_ = job->error;
    response->data_ = std::move(job->data);
    if (!job->succeed) log("HTTP: GET %s failed: %s", job->url.c_str(), job->error.c_str());

    // Copy: the callback may drop the last other reference to the request.
    HttpRequest::Callback callback = response->getHttpRequest()->getCallback();
    if (callback) callback(this, response);  // may even destroy this client
    response->release();
}

}  // namespace engine
