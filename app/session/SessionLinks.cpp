#include "app/session/SessionLinks.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <utility>

#include "app/mainwindow/FormMain.h"
#include "app/tasks/UiTasks.h"

namespace quillby {

SessionLinks::SessionLinks(Services services, TFormMain& main)
    : main_(main), store_(*this), areas_(main, services.settings), services_(services)
{
    logout_ = std::make_unique<Logout>(
        Logout::Services {store_, services.users, services.global, areas_, services.messages, facebookToken_, &main});
}

SessionLinks::~SessionLinks() = default;

void SessionLinks::Attach()
{
    auto* item = main_.findChild<QAction*>(QStringLiteral("Logout1"));
    // The Account menu's own Logout item once the window's menus have it; until then one of ours.
    auto* account = main_.findChild<QMenu*>(QStringLiteral("Setting1"));
    if (!item && account) {
        item = account->addAction(QStringLiteral("Logout"));
        item->setObjectName(QStringLiteral("Logout1"));
    }
    if (item)
        connect(item, &QAction::triggered, this, [this] { logout_->ButtonLogoutClick(); });
}

void SessionLinks::AttachAccountMatch(StoreClient& store, std::function<void()> obtainToken)
{
    matchStore_ = std::make_unique<StoreAccountMatch>(store);
    match_ = std::make_unique<AccountMatch>(AccountMatch::Services {
        *matchStore_, services_.users, services_.global, services_.messages, std::move(obtainToken), facebookToken_,
        [this](bool visible) { main_.SetFacebookConnectVisible(visible); }, &main_,
        [this](std::function<std::string()> call, std::function<void(const std::string&)> done) {
            RunMatchCall(std::move(call), std::move(done));
        }});
    if (auto* item = main_.findChild<QAction*>(QStringLiteral("fbconnect_menuitem")))
        connect(item, &QAction::triggered, this, [this] { match_->MatchAccountWithFacebook(); });
}

void SessionLinks::RunStoreCallsOn(TaskPool& pool)
{
    tasks_ = std::make_unique<UiTasks>(pool, this);
    tasks_->RegisterWith(main_.Work(), "account match");
}

void SessionLinks::RunMatchCall(std::function<std::string()> call, std::function<void(const std::string&)> done)
{
    if (!tasks_) {
        done(call());
        return;
    }
    // The window takes no input until the reply is in; a close or logout meanwhile drops the reply
    // (and the next sign-in enables the window).
    main_.setEnabled(false);
    tasks_->Run(
        &main_, [call = std::move(call)](const CancelToken&) { return call(); },
        [this, done = std::move(done)](const std::string& reply) {
            main_.setEnabled(true);
            done(reply);
        });
}

}  // namespace quillby

namespace quillby {

void SessionLinks::RunLogoutCall(const std::string& token, std::function<void(LogoutAnswer)> answered)
{
    StoreClient& store = services_.store;
    if (!tasks_) {
        answered(store.WsUserLogout(token) ? LogoutAnswer::Done : LogoutAnswer::Failed);
        return;
    }
    // Whichever comes first, the answer or the end of the wait, is the one handed on.
    auto pending = std::make_shared<std::function<void(LogoutAnswer)>>(std::move(answered));
    auto handOn = [pending](LogoutAnswer answer) {
        if (!*pending)
            return;
        const std::function<void(LogoutAnswer)> step = std::exchange(*pending, nullptr);
        step(answer);
    };
    // The sign-out that follows breaks the request off if it is still running.
    tasks_->Run(
        this, [&store, token](const CancelToken& cancel) { return store.WsUserLogout(token, &cancel); },
        [this, handOn](bool sent) {
            // After the hand-over has returned: the sign-out waits for this area's tasks.
            QMetaObject::invokeMethod(
                this, [handOn, sent] { handOn(sent ? LogoutAnswer::Done : LogoutAnswer::Failed); },
                Qt::QueuedConnection);
        });
    QTimer::singleShot(kLogoutAnswerWaitMs, this, [handOn] { handOn(LogoutAnswer::NoAnswer); });
}

}  // namespace quillby
