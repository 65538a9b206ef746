#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/mainwindow/MainMenu.h"

class QAbstractButton;
class QWidget;

namespace quillby {

class ILanguage;
class IMessageBoxes;
class ISettingsStore;
class IUrlOpener;
class IUserRow;
class StorePageForm;
class TGlobal;
struct DeploymentSettings;
struct MainWindowState;

// Starts a program detached from this one (Help > Remote Support); false when it could not start.
class IProgramStarter {
public:
    virtual ~IProgramStarter() = default;
    virtual bool StartDetached(const QString& program) = 0;
};

// Runs the program file itself, with no arguments and no shell.
class DetachedProgramStarter final : public IProgramStarter {
public:
    bool StartDetached(const QString& program) override;
};

// The main window's own commands of the Account, Settings, Language and Help menus. Items whose
// dialogs belong to other areas (profile, password, logout, update) are connected by those areas;
// the store's page forms are handed in by the program.
class MainCommands : public QObject {
    Q_OBJECT
public:
    struct Services {
        ILanguage& language;
        ISettingsStore& settings;
        IUserRow& users;
        IMessageBoxes& messages;
        MainWindowState& state;
        TGlobal& global;
        const DeploymentSettings& deployment;
        // The desktop's URL handler and program starter unless a test passes its own.
        IUrlOpener* urls = nullptr;
        IProgramStarter* programs = nullptr;
    };

    MainCommands(Services services, QWidget& window);
    ~MainCommands() override;

    // Connects the items this class handles, and the shelf header's store button.
    void Connect(const MainMenus& menus, QAbstractButton& storeButton);

    // The store's pages the Account and Help items show (null: the item shows nothing).
    struct PageForms {
        StorePageForm* contact = nullptr;  // FormContactNuv
        StorePageForm* subscription = nullptr;  // Subscription
        StorePageForm* privilege = nullptr;  // FormMyPrivilage
    };
    void SetPageForms(PageForms forms) { pages_ = forms; }

    // The language items show the language in use, which the login may have changed.
    void CheckCurrentLanguage();
    void ThaiLanguageClick();
    void EnglishLanguageClick();
    // The Settings menu opens: the lite reader may have changed users.lite_mode meanwhile.
    void OnSettingsMenuClicked();
    void syncLastReadMenuItemClick();
    void ButtonWebsiteClick();
    void ButtonFacebookClick();
    void Remotesupport1Click();
    void Contact1Click();
    void MySubscliption1Click();
    void MyPrivilage1Click();
    // After the profile dialog closed, saved or not: the caption shows the display name again.
    void ProfileDialogClosed();
    // After one of the program's own modal dialogs: time spent there is not time away.
    void ResetAwayTicks();

    // The message of Help > Remote Support where it cannot run.
    static QString RemoteSupportUnavailableText();
    static QString SocialPageUnavailableText();

signals:
    // The language changed: the window sets its captions again.
    void languageChanged();

private:
    void SelectLanguage(int index, QAction* item);
    static void ShowPageForm(StorePageForm* form, const QUrl& page);

    Services s_;
    QWidget& window_;
    PageForms pages_;
    MainMenus menus_;
    std::unique_ptr<IUrlOpener> ownUrls_;
    std::unique_ptr<IProgramStarter> ownPrograms_;
};

}  // namespace quillby
