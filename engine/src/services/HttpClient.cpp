// HTTP client: one worker thread runs libcurl; results go back to the main
// thread through the scheduler's queue.
//
// Ref counts are not atomic, so every retain/release of requests and
// responses happens on the main thread (send, delivery, destroyInstance);
// the worker only touches the plain data of its Job.
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/Log.h"

namespace engine {

struct HttpClient::Job {
    unsigned long id = 0;
    HttpResponse* response = nullptr;  // holds one reference until delivery
    Scheduler* scheduler = nullptr;
    std::string url;
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    size_t maxBody = 0;
    // Filled by the worker.
    bool succeed = false;
    long code = 0;
    std::string error;
    std::vector<char> data;
};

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
};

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
    cv_.notify_all();
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    // Nothing is delivered any more; drop what is left (main thread).
    for (auto& job : queue_) job->response->release();
    for (auto& entry : done_) entry.second->response->release();
    queue_.clear();
    done_.clear();
    idleCv_.notify_all();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        log("HTTP: send() without a request");
        return;
    }
    auto job = std::make_unique<Job>();
    job->response = new HttpResponse(request);
    job->scheduler = Director::getInstance()->getScheduler();
    job->url = request->getUrl();
    job->connectTimeoutMs = 1000L * (connectTimeout_ > 0 ? connectTimeout_ : 10);
    job->totalTimeoutMs = 1000L * (totalTimeout_ > 0 ? totalTimeout_ : 30);
    job->maxBody = maxBody_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->id = nextId_++;
        queue_.push_back(std::move(job));
    }
    cv_.notify_one();
}

size_t HttpClient::inFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + busy_;
}

bool HttpClient::waitForIdle(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idleCv_.wait_for(lock, std::chrono::duration<double>(seconds > 0 ? seconds : 0),
                            [this] { return queue_.empty() && busy_ == 0; });
}

void HttpClient::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
        if (stopping_) return;
        std::unique_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();

        perform(*job);

        const unsigned long id = job->id;
        const unsigned long generation = generation_;
        Scheduler* scheduler = job->scheduler;
        lock.lock();
        done_[id] = std::move(job);
        lock.unlock();
        // Queued before the request stops counting as in flight, so that
        // waitForIdle() guarantees the completion runs in the next frame.
        scheduler->runOnMainThread([generation, id] {
            HttpClient* c = s_instance;
            if (c && c->generation_ == generation) c->deliver(id);
        });
        lock.lock();
        --busy_;
        idleCv_.notify_all();
    }
}

void HttpClient::perform(Job& job) {
    CURL* h = curl_easy_init();
    if (!h) {
        job.error = "cannot create a curl handle";
        return;
    }
    char errorText[CURL_ERROR_SIZE] = "";
    Transfer transfer{&job.data, job.maxBody, false};
    const std::string noProxy = noProxyList();

    curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only web URLs: a URL (or a redirect) must not make curl read files or
    // speak other protocols.
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, job.totalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "storyhub/1.0");
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBody));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    // The multi interface lets shutdown wake the worker at once instead of
    // waiting for a stalled transfer to time out.
    CURLcode rc = CURLE_FAILED_INIT;
    auto* multi = static_cast<CURLM*>(multi_);
    if (multi && curl_multi_add_handle(multi, h) == CURLM_OK) {
        bool finished = false;
        while (!finished && !stopping_) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
                    rc = msg->data.result;
                    finished = true;
                }
            }
            if (!finished) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        if (!finished) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            std::snprintf(errorText, sizeof errorText, "%s", "cancelled: the client shut down");
        }
        curl_multi_remove_handle(multi, h);
    } else {
        std::snprintf(errorText, sizeof errorText, "%s", "cannot start the transfer");
    }
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(h);

    job.code = code;
    if (transfer.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
        job.error = "body larger than " + std::to_string(job.maxBody) + " bytes";
        job.data.clear();
        job.data.shrink_to_fit();
    } else if (rc != CURLE_OK) {
        job.error = errorText[0] ? errorText : curl_easy_strerror(rc);
        if (code == 0) job.code = -static_cast<long>(rc);
        job.data.clear();  // an interrupted body is not the page
    } else if (code < 200 || code > 299) {
        job.error = "HTTP status " + std::to_string(code);
    } else {
        job.succeed = true;
    }
}

void HttpClient::deliver(unsigned long id) {
    std::unique_ptr<Job> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = done_.find(id);
        if (it == done_.end()) return;
        job = std::move(it->second);
        done_.erase(it);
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
