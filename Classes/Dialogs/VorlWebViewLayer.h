// The privacy-policy page inside the app: a title bar with "Info" and a close
// button over the engine's web view, a turning loading picture until the page
// has loaded, retries of failed loads and, 30 s without a page, the Java
// side's "Network Error" message box.
//
// webStatus is true while it is open; the close button is the only way out.
// It clears webStatus and sets provicyPolicyCloseStatus for the home scene.
// The button acts once the page has slid up and while it is on top
// (ScreenStack); the emptied page still covers the window for a moment.
#pragma once

#include <string>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/WebView.h"

class VorlWebViewLayer : public engine::Layer {
public:
    // Two-phase creation; null when the build fails. The side menu places it
    // at (0, -H) on the running scene with z 199 and slides it up.
    static VorlWebViewLayer* create();

    ~VorlWebViewLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Empties the layer at once and tells the home scene.
    void closeCallback(engine::Ref* sender);

    // Every load is allowed; a new load is no longer a failed one.
    bool onWebViewShouldStartLoading(engine::WebView* sender, const std::string& url);
    // Shows the page, unless the report belongs to a failed load.
    void onWebViewDidFinishLoading(engine::WebView* sender, const std::string& url);
    // Marks the failure and tries the page again 1 s later.
    void onWebViewDidFailLoading(engine::WebView* sender, const std::string& url);
    // 30 s after the build without a page: the message box.
    void tanchuan(float dt);

    std::string enFielManagementPath(const std::string& name);
    std::string FielManagementPath(const std::string& name);

    // For tests and tools that look at the page.
    engine::WebView* getWebView() const { return webView; }
    engine::Sprite* getLoadingSprite() const { return loadingSprite; }
    bool getIsLoaded() const { return isLoaded; }
    bool getIsLoadFailed() const { return isLoadFailed; }

protected:
    VorlWebViewLayer() = default;

private:
    // The steps of init(), after the backgrounds, in order.
    void buildWebView(double W, double H);
    void buildTitleBar(double W, double H);
    void buildSpinner(double W, double H);
    // The retry after a failed load.
    void reloadWebView(float dt);

    engine::WebView* webView = nullptr;
    engine::Sprite* loadingSprite = nullptr;
    bool isLoaded = false;
    bool isLoadFailed = false;
};
