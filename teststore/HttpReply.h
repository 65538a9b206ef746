#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillby::teststore {

// One answer of the store before any fault shapes how it travels.
struct HttpReply {
    int status = 200;
    std::string contentType = "text/html; charset=UTF-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpReply Html(int status, const std::string& title, const std::string& bodyHtml);
    static HttpReply NotFound();
    static HttpReply Redirect(const std::string& location);
};

// The store's own addresses, known once the ports are bound.
struct StoreUrls {
    std::string http;  // http://127.0.0.1:<port>
    std::string https;  // https://127.0.0.1:<port>
    std::string providerHttps;  // https://localhost:<port>, the sign-in provider's host
};

}  // namespace quillby::teststore
