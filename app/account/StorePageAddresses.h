#pragma once

#include <QUrl>
#include <string>

namespace quillby {

// The addresses of the store's web pages that the program opens. Every value travels
// percent-encoded as one query item, so a name with "&", "#" or Thai letters cannot change the
// query; the token is part of the address and is never logged.

// The user's subscriptions on the store web site.
QUrl SubscriptionPageUrl(const std::string& storeWebHost, const std::string& token);

// The contact form on the partner site.
struct ContactDetails {
    std::string email;
    std::string userName;
    std::string deviceId;
    std::string appVersion;
};
QUrl ContactPageUrl(const std::string& partnerHost, const ContactDetails& details);

// The store front on the partner site (the header's store button and Help's store item).
QUrl StoreSiteUrl(const std::string& partnerHost, const std::string& token);

}  // namespace quillby
