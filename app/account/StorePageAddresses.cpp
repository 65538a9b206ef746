/*
 * Builds the https addresses of the store's web pages. Each public function passes a host, a fixed
 * path and an ordered list of key/value items to PageUrl. PageUrl joins the items into one
 * percent-encoded query. Keys are fixed literals, and values are the caller's strings plus a few
 * constant flags.
 */
#include "app/account/StorePageAddresses.h"
#include "app/widgets/Text.h"

#include <initializer_list>
#include <utility>

namespace quillby {
namespace {

using Item = std::pair<const char*, std::string>;

QUrl PageUrl(const std::string& host, const char* path, std::initializer_list<Item> items)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(Q(host));
    url.setPath(QString::fromLatin1(path));
    // Each value fully percent-encoded (all but letters, digits and "-._~"), so "&", "#", "=", "+"
    // and "%" stay inside their own item and the store reads back exactly what was sent.
    QByteArray query;
    for (const Item& item : items) {
        // The "&" goes only between items, so the query never starts with one. An empty list
        // leaves the query empty.
        if (!query.isEmpty())
            query += '&';
        // Keys are appended unencoded. Every caller passes fixed lowercase ASCII names.
        query += item.first;
        query += '=';
        // For example, the value "a b&c" becomes "a%20b%26c", so its "&" cannot start a new item.
        query += QUrl::toPercentEncoding(Q(item.second));
    }
    // The text is already fully encoded Latin-1, so strict mode takes it as it stands rather than
    // re-interpreting any "%".
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

}  // namespace

QUrl SubscriptionPageUrl(const std::string& storeWebHost, const std::string& token)
{
    // Items keep the listed order in the address: action, token, istablet.
    return PageUrl(storeWebHost, "/Page.php",
                   {{"action", "list_my_subscription"}, {"token", token}, {"istablet", "TRUE"}});
}

QUrl ContactPageUrl(const std::string& partnerHost, const ContactDetails& details)
{
    return PageUrl(partnerHost, "/form_contact.php",
                   {{"email", details.email},
                    {"username", details.userName},
                    {"device", details.deviceId},
                    {"appid", "ZVR"},
                    {"appplatform", "WIN"},
                    {"appver", details.appVersion},
                    {"istablet", "TRUE"}});
}

QUrl StoreSiteUrl(const std::string& partnerHost, const std::string& token)
{
    return PageUrl(partnerHost, "/elibraryforstudent/nuvsite.php", {{"token", token}});
}

}  // namespace quillby
