/*
 * Downloads a store page over HTTP, cuts a rating and a review count out of it by fixed character
 * offsets, and stores the pair under the id it was requested for. getRate builds the address,
 * requestData sends the request, and the response comes back to onHttpRequestCompleted, which
 * filters out failures and hands the page to extractRating. The id travels inside the callback,
 * while rateAppid, rateValue and rateCount are shared by all fetches. A page that fails a check
 * leaves the cache as it was.
 */
#include "Platform/NetworkTool.h"

#include <new>

#include "Config/CatalogueRules.h"
#include "Config/ManagementCenter.h"
#include "Storage/StorageCenter.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace {

// The value goes into the query: anything but unreserved characters is
// escaped so that an id cannot add parameters or change the path.
std::string percentEncode(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The byte is read as unsigned so that values from 0x80 up shift to an index of 8 to 15; a
    // signed char could give a negative index into hex.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            // High half first: "&" is 0x26 and gives "%26", and a two-byte UTF-8 character gives
            // two such groups.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

}  // namespace

NetworkTool* NetworkTool::GetInstance() {
    static NetworkTool* instance = new (std::nothrow) NetworkTool();
    return instance;
}

// Works on the existing instance instead of replacing it, so pointers that tests already hold stay
// valid.
void NetworkTool::resetForTests() {
    NetworkTool* tool = GetInstance();
    tool->rateAppid.clear();
    tool->rateValue.clear();
    tool->rateCount.clear();
    tool->scheme = "https";
}

void NetworkTool::setSchemeForTests(const std::string& scheme) { GetInstance()->scheme = scheme; }

void NetworkTool::getRate(const std::string& id) {
    // Kept for the public requestData and onHttpRequestCompleted, which take no id and read it
    // from here; this fetch passes its id along explicitly.
    rateAppid = id;
    const std::string address = scheme + "://" + ManagementCenter::GetInstance()->getStoreHost() +
                                "/store/apps/details?id=" + percentEncode(id);
    requestData(address, id);
}

// getRate has to have run first, or the id is empty.
void NetworkTool::requestData(const std::string& address) { requestData(address, rateAppid); }

void NetworkTool::requestData(const std::string& address, const std::string& appid) {
    auto* request = new (std::nothrow) engine::HttpRequest();
    if (!request) return;
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(address);
    // The id travels with its own request: a later getRate must not relabel
    // this page.
    request->setResponseCallback([appid](engine::HttpClient* client, engine::HttpResponse* response) {
        // The lambda owns a copy of appid, since the string passed in by reference may be gone
        // when the response arrives.
        NetworkTool::GetInstance()->onHttpRequestCompleted(client, response, appid);
    });
    engine::HttpClient::getInstance()->send(request);
    // Gives back the reference held since new; the request must not be used here after this.
    request->release();
}

void NetworkTool::onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response) {
    onHttpRequestCompleted(client, response, rateAppid);
}

void NetworkTool::onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response,
                                         const std::string& appid) {
    if (!response) return;
    engine::HttpRequest* request = response->getHttpRequest();
    if (request && !request->getTag().empty()) engine::log("%s completed", request->getTag().c_str());

    const long statusCode = response->getResponseCode();
    engine::log("response code: %ld", statusCode);
    // Tested ahead of isSucceed, so a 500 ends here whatever the client reports; other codes are
    // left to isSucceed.
    if (statusCode == 500) {
        engine::log("HTTP Status Error!");
        return;
    }
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer());
        return;
    }

    const std::vector<char>* data = response->getResponseData();
    // The client fails larger bodies itself; this guards a client whose cap
    // was changed after the request went out.
    if (client && data->size() > client->getMaxBodyBytes()) {
        engine::log("NetworkTool: page of %zu bytes for %s is over the %zu-byte cap, not parsed",
                    data->size(), appid.c_str(), client->getMaxBodyBytes());
        return;
    }
    // Built from the byte range, not as a C string, because the body carries no terminating zero
    // of its own.
    const std::string page(data->begin(), data->end());
    engine::log("Http Test, dump data:");
    engine::log("tempStr==========%s", page.c_str());

    std::string value;
    std::string count;
    if (!extractRating(page, value, count)) return;
    // Assigned ahead of the storing checks, so the getters show this page's texts even when it is
    // not stored.
    rateValue = value;
    rateCount = count;

    if (rateValue == "0" || rateCount == " ") return;
    // The cache separates its entries with ";": such a text would shift
    // every later story's entry.
    if (rateValue.find(';') != std::string::npos || rateCount.find(';') != std::string::npos) {
        engine::log("NetworkTool: rating \"%s#%s\" for %s contains ';', not stored", rateValue.c_str(),
                    rateCount.c_str(), appid.c_str());
        return;
    }
    StorageCenter::GetInstance()->setRateData(CatalogueRules::joinCachedRating(rateValue, rateCount), appid);
}

// Both outputs are written at the very end, so a false return leaves the caller's strings
// untouched. The sample page below yields value "4.53" and count "1234".
bool NetworkTool::extractRating(const std::string& page, std::string& value, std::string& count) {
    // The offsets fit a page of the form
    //   content="4.5324" itemprop="ratingValue"> <meta content="1234" ...
    // where the rating sits 13 characters before the marker's first letter
    // and the count starts 30 characters after the quote that opens it.
    static const std::string marker = "ratingValue";
    static const std::string quotedMarker = "\"ratingValue\"";

    const size_t p1 = page.find(marker);
    if (p1 == std::string::npos) {
        engine::log("NetworkTool: no ratingValue in the page, nothing stored");
        return false;
    }
    // The position is unsigned: without this test p1 - 13 would wrap to a huge index.
    if (p1 < 13) {
        engine::log("NetworkTool: ratingValue at %zu has no room for a rating before it, nothing stored", p1);
        return false;
    }
    // Starting 13 back skips the "=" of itemprop, two characters before the marker, which the walk
    // would otherwise take for the rating's. In the sample it starts on the last "4" of 4.5324 and
    // passes 7 characters to reach the "=" at p1 - 20.
    size_t i = p1 - 13;
    bool found = false;
    while (true) {
        if (page[i] == '=') {
            found = true;
            break;
        }
        engine::log("tt========%s", std::string(1, page[i]).c_str());
        // Index 0 has been looked at by now; stepping below it would wrap the unsigned index.
        if (i == 0) break;
        --i;
    }
    if (!found) {
        engine::log("NetworkTool: no '=' before ratingValue, nothing stored");
        return false;
    }
    // Skip the "=" and the opening quote.
    const size_t valueStart = i + 2;
    // The size comparison comes first so that the subtraction cannot wrap.
    if (valueStart > page.size() || page.size() - valueStart < 4) {
        engine::log("NetworkTool: fewer than 4 characters after the rating's quote, nothing stored");
        return false;
    }

    // A separate search: the quoted form may first occur later than p1 when the bare word appears
    // earlier in the page.
    const size_t p2 = page.find(quotedMarker);
    if (p2 == std::string::npos) {
        engine::log("NetworkTool: no quoted \"ratingValue\" in the page, nothing stored");
        return false;
    }
    // The quoted marker takes 13 characters and the text from ">" through the count's opening
    // quote takes 17, so 30 lands on the count's first digit.
    const size_t countStart = p2 + 30;
    if (countStart >= page.size()) {
        engine::log("NetworkTool: review count at %zu is past the end of the %zu-byte page, nothing stored",
                    countStart, page.size());
        return false;
    }
    std::string countText;
    // A quote here means an empty content attribute: count becomes "" and the page still counts as
    // parsed.
    if (page[countStart] != '"') {
        if (page.size() - countStart < 4) {
            engine::log(
                "NetworkTool: review count at %zu runs past the end of the %zu-byte page, nothing stored",
                countStart, page.size());
            return false;
        }
        countText = page.substr(countStart, 4);
        engine::log("tt========%s", countText.c_str());
    }
    value = page.substr(valueStart, 4);
    count = countText;
    return true;
}
