// The control endpoint /__control/...: request log, faults and account state for tests.
#include "teststore/TestStore.h"

#include "teststore/TextUtil.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::json;

namespace quillby::teststore {

// Dispatches on exact path plus HTTP method, and every reply is a JSON body. Any std::exception
// thrown inside becomes a 400 carrying its message, for example from a malformed since value,
// unparsable JSON or a member of the wrong JSON type. A path or method pair that matches no branch
// gets 404.
void TestStore::HandleControl(const httplib::Request& req, httplib::Response& res)
{
    auto answer = [&res](int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };
    try {
        const std::string& p = req.path;
        if (p == "/__control/requests" && req.method == "GET") {
            // The since value is 0 when the parameter is absent. Text that std::stoull cannot
            // parse throws and ends up as a 400 through the catch below.
            const uint64_t since = req.has_param("since") ? std::stoull(req.get_param_value("since")) : 0;
            return answer(200, log_->Since(since));
        }
        if (p == "/__control/requests" && req.method == "DELETE") {
            log_->Clear();
            return answer(200, json {{"ok", true}});
        }
        if (p == "/__control/faults" && req.method == "GET")
            return answer(200, faults_.List());
        if (p == "/__control/faults" && req.method == "POST") {
            // The fault is parsed from the request body before it is added. The id from the table
            // is returned so a test can refer to that fault afterwards.
            const int id = faults_.Add(Fault::FromJson(json::parse(req.body)));
            return answer(200, json {{"id", id}});
        }
        if (p == "/__control/faults" && req.method == "DELETE") {
            faults_.Clear();
            return answer(200, json {{"ok", true}});
        }
        if (p == "/__control/state" && req.method == "GET") {
            // The lock is kept in a local, so it stays held while every account is read and lasts
            // until this branch returns.
            auto lock = state_->Lock();
            json accounts = json::array();
            for (const auto& a : state_->Accounts())
                accounts.push_back({{"user_id", a.userId},
                                    {"username", ToUtf8(a.username)},
                                    {"version", a.VersionText()},
                                    {"books", a.books.size()},
                                    {"cloud", a.cloud}});
            return answer(200, json {{"accounts", accounts}});
        }
        if (p == "/__control/account" && req.method == "GET") {
            auto lock = state_->Lock();
            // A missing username parameter gives an empty name to look up.
            const Account* a = state_->FindUser(req.get_param_value("username"));
            if (!a)
                return answer(404, json {{"error", "no such account"}});
            // Built as a JSON object keyed by book id, so an account with no positions reports {}
            // rather than null.
            json positions = json::object();
            for (const auto& [id, pos] : a->positions)
                positions[id] = {{"current_page_pdf", pos.currentPagePdf},
                                 {"reading_pdf_date", pos.readingPdfDate},
                                 {"current_chapter_epub", pos.currentChapterEpub},
                                 {"current_position_epub", pos.currentPositionEpub},
                                 {"reading_epub_date", pos.readingEpubDate}};
            return answer(200,
                          json {{"user_id", a->userId},
                                {"username", ToUtf8(a->username)},
                                {"email", ToUtf8(a->email)},
                                {"facebook_id", a->facebookId},
                                {"version", a->VersionText()},
                                {"books", a->books},
                                {"cloud", a->cloud},
                                {"positions", positions}});
        }
        // Upserts run first, then adds, then removes. A book id that appears in both add and
        // remove therefore ends up removed.
        if (p == "/__control/books" && req.method == "POST") {
            // {"username": "...", "upsert": [book...], "add": ["id"...], "remove": ["id"...]}
            const json body = json::parse(req.body);
            auto lock = state_->Lock();
            // body.value falls back to an empty name when the member is missing, which gives the
            // 404 below unless an account has that name.
            Account* a = state_->FindUser(body.value("username", ""));
            if (!a)
                return answer(404, json {{"error", "no such account"}});
            // Each item is checked as it is handled. A failing item returns at once with no
            // version bump and no save, while items handled before it stay applied in memory.
            for (const auto& b : body.value("upsert", json::array())) {
                BookInfo book = BookInfo::FromJson(b);
                if (!IsDigits(book.bookId))
                    return answer(400, json {{"error", "book_id must be digits"}});
                state_->UpsertBook(book);
                // An id already on the account's list is not appended a second time, so repeating
                // an upsert never duplicates a shelf entry.
                if (std::find(a->books.begin(), a->books.end(), book.bookId) == a->books.end())
                    a->books.push_back(book.bookId);
            }
            for (const auto& id : body.value("add", json::array())) {
                // Only books already known to the state can be added. A non-string id throws
                // inside get and becomes a 400.
                if (!state_->Book(id.get<std::string>()))
                    return answer(404, json {{"error", "no such book"}});
                if (std::find(a->books.begin(), a->books.end(), id) == a->books.end())
                    a->books.push_back(id);
            }
            // The erase-remove form drops every copy of the id, and an id that is not on the list
            // changes nothing.
            for (const auto& id : body.value("remove", json::array()))
                a->books.erase(std::remove(a->books.begin(), a->books.end(), id.get<std::string>()), a->books.end());
            // The version is bumped and the state saved even when the lists did not change, so
            // each successful call yields a new version.
            state_->BumpVersion(*a);
            state_->Save();
            return answer(200, json {{"version", a->VersionText()}});
        }
        return answer(404, json {{"error", "unknown control request"}});
    } catch (const std::exception& e) {
        return answer(400, json {{"error", e.what()}});
    }
}

}  // namespace quillby::teststore
