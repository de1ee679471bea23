// Web view on the desktop: pages are fetched through the HttpClient and not
// rendered; the renderer draws a plain panel of the view's size.
#include "engine/WebView.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace engine {

WebView* WebView::create() {
    auto* view = new WebView();
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

WebView::WebView() = default;

WebView::~WebView() {
    // Pending starts and HTTP completions hold weak copies: they now see the
    // view is gone and report nothing.
    self_.reset();
}

bool WebView::init() {
    if (!Node::init()) return false;
    self_ = std::make_shared<WebView*>(this);
    return true;
}

void WebView::loadURL(const std::string& url) {
    url_ = url;
    loading_ = true;
    const unsigned long token = ++token_;
    std::weak_ptr<WebView*> guard = self_;
    Director::getInstance()->getScheduler()->runOnMainThread([guard, token] {
        std::shared_ptr<WebView*> self = guard.lock();
        if (!self || (*self)->token_ != token) return;
        WebView* view = *self;
        if (view->shouldStart_ && !view->shouldStart_(view, view->url_)) {
            // The callback may have started another load; only cancel this one.
            if (view->token_ == token) view->loading_ = false;
            return;
        }
        if (view->token_ != token) return;
        ++view->loads_;
        auto* request = new HttpRequest();
        request->setUrl(view->url_);
        request->setTag("WebView");
        request->setResponseCallback([guard, token](HttpClient*, HttpResponse* response) {
            std::shared_ptr<WebView*> alive = guard.lock();
            if (!alive) return;
            const std::vector<char>& data = *response->getResponseData();
            (*alive)->onResponse(token, response->isSucceed(), std::string(data.begin(), data.end()));
        });
        HttpClient::getInstance()->send(request);
        request->release();
    });
}

void WebView::reload() {
    if (url_.empty()) {
        log("WEBVIEW: reload() before any loadURL()");
        return;
    }
    loadURL(url_);
}

void WebView::stopLoading() {
    ++token_;
    loading_ = false;
}

void WebView::onResponse(unsigned long token, bool ok, const std::string& body) {
    if (token != token_) return;  // superseded by a newer load or stopLoading()
    loading_ = false;
    // Keep this view alive while the app's callback runs, even if it removes it.
    retain();
    const std::string url = url_;
    if (ok) {
        page_ = body;
        if (didFinish_) didFinish_(this, url);
    } else {
        if (didFail_) didFail_(this, url);
    }
    release();
}

}  // namespace engine
