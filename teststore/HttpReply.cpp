/*
 * Builds the store's HTML answers: Html wraps a title and a body fragment in a small styled page,
 * and NotFound and Redirect are fixed uses of it with their own status codes and, for Redirect, a
 * Location header.
 */
#include "teststore/HttpReply.h"

#include "teststore/TextUtil.h"

namespace quillby::teststore {

HttpReply HttpReply::Html(int status, const std::string& title, const std::string& bodyHtml)
{
    HttpReply r;
    r.status = status;
    // Only the title is escaped here; bodyHtml goes in as written, so callers escape any text they
    // put into it.
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
        "</title>\n<style>body{font-family:sans-serif;margin:1.5em;color:#223}"
        "h1{font-size:1.4em;color:#0a5a8a}li{margin:.3em 0}"
        "a.button,button{background:#0a5a8a;color:#fff;border:0;padding:.4em .9em;border-radius:4px;"
        "text-decoration:none;cursor:pointer}</style>\n</head><body>\n" +
        bodyHtml + "\n</body></html>\n";
    return r;
}

HttpReply HttpReply::NotFound()
{
    return Html(404, "404 Not Found", "<h1>Not Found</h1><p>The requested URL was not found on this server.</p>");
}

HttpReply HttpReply::Redirect(const std::string& location)
{
    // The link text is escaped for the page, while the Location header below carries the address
    // unchanged.
    HttpReply r = Html(302, "Found", "<p>Moved to <a href=\"" + HtmlEscape(location) + "\">here</a>.</p>");
    r.headers.emplace_back("Location", location);
    return r;
}

}  // namespace quillby::teststore
