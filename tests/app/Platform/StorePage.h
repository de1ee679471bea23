// Store pages for the rating tests, laid out like the app-details page the
// rating fetch expects: the rating is the content attribute right before
// itemprop="ratingValue", the count the content attribute of the next element.
#pragma once

#include <string>

inline std::string storePage(const std::string& rating, const std::string& count) {
    return "<!doctype html><html><head><title>Story</title></head><body><div class=\"rating\">"
           "<meta content=\"" +
           rating + "\" itemprop=\"ratingValue\"> <meta content=\"" + count +
           "\" itemprop=\"ratingCount\"></div><p>Reviews</p></body></html>";
}
