/*
 * Joins the session's commands to the main window. The constructor builds the Logout over store_,
 * a LogoutCall that routes each logout request back into RunLogoutCall, and wires the Logout
 * action. AttachAccountMatch builds the account match, whose store call goes through RunMatchCall.
 * Both calls run in place until RunStoreCallsOn gives a pool; after that they run as UiTasks
 * registered with the window's background work, which the sign-out waits for. facebookToken_ is
 * shared: the match reads it and the sign-out clears it.
 */
#include "app/session/SessionLinks.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "app/tasks/UiTasks.h"

namespace quillby {

SessionLinks::SessionLinks(Services services, Window window) : w_(std::move(window)), store_(*this), services_(services)
{
    // The Logout is made in the body, once store_, facebookToken_ and w_ exist. Its Services hold
    // references to them, so it must not outlive this object.
    logout_ = std::make_unique<Logout>(Logout::Services {.store = store_,
                                                         .users = services.users,
                                                         .global = services.global,
                                                         .areas = w_.areas,
                                                         .messages = services.messages,
                                                         .facebookToken = facebookToken_,
                                                         .messageOwner = &w_.window});
    // ButtonLogoutClick leaves the page-image screen first, then runs the store logout and the
    // local sign-out.
    connect(&w_.logout, &QAction::triggered, this, [this] { logout_->ButtonLogoutClick(); });
}

SessionLinks::~SessionLinks() = default;

void SessionLinks::AttachAccountMatch(StoreClient& store, std::function<void()> obtainToken)
{
    matchStore_ = std::make_unique<StoreAccountMatch>(store);
    match_ = std::make_unique<AccountMatch>(
        AccountMatch::Services {.store = *matchStore_,
                                .users = services_.users,
                                .global = services_.global,
                                .messages = services_.messages,
                                .obtainToken = std::move(obtainToken),
                                .facebookToken = facebookToken_,
                                .setMenuItemVisible = w_.setFacebookConnectVisible,
                                .owner = &w_.window,
                                .inBackground = [this](std::function<AccountMatchAnswer()> call,
                                                       std::function<void(const AccountMatchAnswer&)> done) {
                                    RunMatchCall(std::move(call), std::move(done));
                                }});
    connect(&w_.connectFacebook, &QAction::triggered, this, [this] { match_->MatchAccountWithFacebook(); });
}

void SessionLinks::RunStoreCallsOn(TaskPool& pool)
{
    tasks_ = std::make_unique<UiTasks>(pool, this);
    // Registered with the window's background work, these tasks are among those the sign-out's
    // bounded wait covers.
    tasks_->RegisterWith(w_.work, "account match");
}

void SessionLinks::RunMatchCall(std::function<AccountMatchAnswer()> call,
                                std::function<void(const AccountMatchAnswer&)> done)
{
    // Without a pool the store call blocks the user-interface thread, and `done` runs at once.
    if (!tasks_) {
        done(call());
        return;
    }
    // The window takes no input until the reply is in; a close or logout meanwhile drops the reply
    // (and the next sign-in enables the window).
    w_.window.setEnabled(false);
    tasks_->Run(
        &w_.window, [call = std::move(call)](const CancelToken&) { return call(); },
        [this, done = std::move(done)](const AccountMatchAnswer& answer) {
            w_.window.setEnabled(true);
            done(answer);
        });
}

}  // namespace quillby

namespace quillby {

void SessionLinks::RunLogoutCall(const std::string& token, std::function<void(LogoutAnswer)> answered)
{
    StoreClient& store = services_.store;
    if (!tasks_) {
        // In place, the call blocks until the store answers, and the answer is never NoAnswer.
        answered(store.WsUserLogout(token) ? LogoutAnswer::Done : LogoutAnswer::Failed);
        return;
    }
    // Whichever comes first, the answer or the end of the wait, is the one handed on.
    auto pending = std::make_shared<std::function<void(LogoutAnswer)>>(std::move(answered));
    // The answer and the timer share one pending callback. The first to arrive takes it with
    // std::exchange and leaves it empty, so the other returns. Example: the store answers after
    // 800 ms; at 500 ms the timer hands on NoAnswer, and the later Done is dropped.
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
    // The timer is parented to this object, so it does not fire once the links are destroyed.
    QTimer::singleShot(kLogoutAnswerWaitMs, this, [handOn] { handOn(LogoutAnswer::NoAnswer); });
}

}  // namespace quillby
