// Web view: an area of the screen that shows a web page.
//
// On the desktop the page is fetched through the HttpClient (a 2xx status is
// a finished load; any other status or a transport error is a failure) and a
// plain panel is drawn where the page would be; HTML is not rendered.
// Callbacks run on the main thread. A load's report arrives only while the
// view exists; a view destroyed before its load completes gets no callback.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"

namespace engine {

class WebView : public Node {
public:
    using ShouldStartLoading = std::function<bool(WebView*, const std::string&)>;
    using LoadCallback = std::function<void(WebView*, const std::string&)>;

    static WebView* create();
    bool init() override;

    // Starts in the next frame, as a platform view would: should-start-loading
    // is asked then (so callbacks set right after loadURL see it), and a false
    // answer cancels the load. A newer load or stopLoading() supersedes a
    // pending one: only the latest load reports.
    void loadURL(const std::string& url);
    // Loads the last URL again (asking should-start-loading again).
    void reload();
    void stopLoading();
    const std::string& getURL() const { return url_; }
    bool isLoading() const { return loading_; }
    // Successfully loaded body of the last finished load.
    const std::string& getPageText() const { return page_; }
    unsigned int getLoadCount() const { return loads_; }

    void setScalesPageToFit(bool s) { scalesToFit_ = s; }
    bool getScalesPageToFit() const { return scalesToFit_; }

    void setOnShouldStartLoading(const ShouldStartLoading& cb) { shouldStart_ = cb; }
    void setOnDidFinishLoading(const LoadCallback& cb) { didFinish_ = cb; }
    void setOnDidFailLoading(const LoadCallback& cb) { didFail_ = cb; }

    ~WebView() override;

protected:
    WebView();

private:
    void onResponse(unsigned long token, bool ok, const std::string& body);
    std::string url_;
    std::string page_;
    bool loading_ = false;
    bool scalesToFit_ = false;
    unsigned long token_ = 0;
    unsigned int loads_ = 0;
    ShouldStartLoading shouldStart_;
    LoadCallback didFinish_;
    LoadCallback didFail_;
    // Shared with pending HTTP callbacks so they can tell the view is gone.
    std::shared_ptr<WebView*> self_;
};

}  // namespace engine
