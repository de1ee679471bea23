// Fetches a story's store page and files its rating and review count in the
// rating cache of StorageCenter. No screen starts a fetch yet.
#pragma once

#include <string>

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class NetworkTool {
public:
    static NetworkTool* GetInstance();
    // Clears the three texts and restores the "https" scheme (tests only).
    static void resetForTests();
    // Lets tests fetch from a plain-HTTP server on 127.0.0.1 (tests only).
    static void setSchemeForTests(const std::string& scheme);

    // Requests "https://" + store host + "/store/apps/details?id=" + id.
    void getRate(const std::string& id);
    // GET with onHttpRequestCompleted as the completion. The completion
    // keeps the id current when the request was made, so overlapping
    // fetches file each page under its own id.
    void requestData(const std::string& address);
    // Files the page under rateAppid.
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    const std::string& getRateAppid() const { return rateAppid; }
    const std::string& getRateValue() const { return rateValue; }
    const std::string& getRateCount() const { return rateCount; }

    // Cuts rating and count out of a page. False (with one console line)
    // when the page does not hold them where they are expected.
    static bool extractRating(const std::string& page, std::string& value, std::string& count);

private:
    NetworkTool() = default;
    void requestData(const std::string& address, const std::string& appid);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response,
                                const std::string& appid);

    std::string rateAppid;
    std::string rateValue;
    std::string rateCount;
    std::string scheme = "https";
};
