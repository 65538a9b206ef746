/*
 * Carries out the main window's Account, Settings, Language and Help commands and the shelf's
 * store button. The constructor supplies its own URL opener and program starter when Services
 * leaves them null, and owns them. Connect binds menu items by object name and keeps a copy of the
 * menus. The language, lite-mode and sync-last-read handlers read that copy, so they do nothing
 * useful before Connect. Each handler reads the current user from TGlobal when it runs and uses an
 * empty token or text when nobody is signed in.
 */
#include "app/mainwindow/MainCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <string>

#include "app/account/StorePageAddresses.h"
#include "app/account/StorePageForms.h"
#include "app/mainwindow/MainMenu.h"
#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"
#include "app/seams/UrlOpener.h"
#include "app/state/MainWindowState.h"
#include "app/widgets/Text.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/state/Global.h"
#include "core/util/Version.h"

namespace quillby {

// Refuses anything that is not an existing executable file, then starts it by absolute path with
// an empty argument list.
bool DetachedProgramStarter::StartDetached(const QString& program)
{
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        return false;
    return QProcess::startDetached(file.absoluteFilePath(), {});
}

// The window is the QObject parent, so Qt deletes this object with the window. The owned defaults
// live in ownUrls_ and ownPrograms_ for as long as this object does.
MainCommands::MainCommands(Services services, QWidget& window) : QObject(&window), s_(services), window_(window)
{
    if (!s_.urls) {
        ownUrls_ = std::make_unique<DesktopUrlOpener>();
        s_.urls = ownUrls_.get();
    }
    if (!s_.programs) {
        ownPrograms_ = std::make_unique<DetachedProgramStarter>();
        s_.programs = ownPrograms_.get();
    }
}

MainCommands::~MainCommands() = default;

// Each row names the menu to search, so an item is found only among that menu's children; a name
// not found is skipped. The Settings menu's aboutToShow refreshes the lite-mode mark each time it
// opens.
void MainCommands::Connect(const MainMenus& menus, QAbstractButton& storeButton)
{
    menus_ = menus;
    struct Row {
        QMenu* menu;
        const char* item;
        void (MainCommands::*handler)();
    };
    const Row rows[] = {
        {menus.account, "MySubscliption1", &MainCommands::MySubscliption1Click},
        {menus.account, "MyPrivilage1", &MainCommands::MyPrivilage1Click},
        {menus.settings, "syncLastReadMenuItem", &MainCommands::syncLastReadMenuItemClick},
        {menus.language, "ThaiLanguage", &MainCommands::ThaiLanguageClick},
        {menus.language, "EnglishLanguage", &MainCommands::EnglishLanguageClick},
        {menus.help, "Contact1", &MainCommands::Contact1Click},
        {menus.help, "Remotesupport1", &MainCommands::Remotesupport1Click},
        {menus.help, "visitFacebookpage1", &MainCommands::ButtonFacebookClick},
        {menus.help, "visitStoresite1", &MainCommands::ButtonWebsiteClick},
    };
    for (const Row& row : rows)
        if (auto* item = row.menu->findChild<QAction*>(QString::fromLatin1(row.item)))
            connect(item, &QAction::triggered, this, row.handler);
    connect(menus.settings, &QMenu::aboutToShow, this, &MainCommands::OnSettingsMenuClicked);
    connect(&storeButton, &QAbstractButton::clicked, this, &MainCommands::ButtonWebsiteClick);
    CheckCurrentLanguage();
}

void MainCommands::CheckCurrentLanguage()
{
    // Index 1 marks the English item and any other index marks the Thai one. A null item is
    // skipped.
    if (QAction* item = s_.language.Index() == 1 ? menus_.english : menus_.thai)
        item->setChecked(true);
}

// The index is stored as text, for example 1 as "1". The signal comes last so the window
// recaptions with the new language already set.
void MainCommands::SelectLanguage(int index, QAction* item)
{
    s_.settings.Set("selectedLanguage", std::to_string(index));
    s_.language.SetIndex(index);
    if (item)
        item->setChecked(true);
    emit languageChanged();
}

void MainCommands::ThaiLanguageClick()
{
    SelectLanguage(0, menus_.thai);
}

void MainCommands::EnglishLanguageClick()
{
    SelectLanguage(1, menus_.english);
}

void MainCommands::OnSettingsMenuClicked()
{
    // Checked only for "1"; any other value, empty included, leaves it unchecked.
    if (QAction* item = menus_.liteMode)
        item->setChecked(s_.users.Get("lite_mode") == "1");
}

void MainCommands::syncLastReadMenuItemClick()
{
    QAction* item = menus_.syncLastRead;
    if (!item)
        return;
    // A checkable item has already flipped its mark when this runs; the stored value follows it.
    s_.users.Set("syncLastRead", item->isChecked() ? "1" : "0");
}

void MainCommands::ButtonWebsiteClick()
{
    // While offline, only a warning shows: no page opens and the first-run flag stays as it was.
    if (!s_.state.IsOnline) {
        s_.messages.Warning(&window_,
                            QString::fromUtf8("Internet connection appear to be offline.\r"
                                              "ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้"));
        return;
    }
    const std::string token = s_.global.CurrentUser ? s_.global.CurrentUser->Token : std::string();
    s_.urls->Open(StoreSiteUrl(s_.deployment.partnerHost, token));
    // The first-run tip under the store button is not shown again.
    s_.settings.Set("nuv first time", "1");
}

void MainCommands::ButtonFacebookClick()
{
    // The address is parsed strictly, and only an http or https page opens. An empty or malformed
    // setting shows the message instead.
    const QUrl page(Q(s_.deployment.socialPageUrl), QUrl::StrictMode);
    if (page.isValid() && (page.scheme() == QLatin1String("https") || page.scheme() == QLatin1String("http")))
        s_.urls->Open(page);
    else
        s_.messages.Information(&window_, SocialPageUnavailableText());
}

QString MainCommands::SocialPageUnavailableText()
{
    return QString::fromUtf8("The Facebook page is not available.\r"
                             "ไม่สามารถเปิดหน้า Facebook ได้");
}

QString MainCommands::RemoteSupportUnavailableText()
{
    return QString::fromUtf8("Remote support is not available on this computer.\r"
                             "ไม่สามารถใช้งานการช่วยเหลือระยะไกลบนเครื่องนี้ได้");
}

void MainCommands::Remotesupport1Click()
{
    const QString command = Q(s_.deployment.remoteSupportCommand);
    // The message shows when no command is set or the starter fails; with the default starter,
    // that means the path is not an executable file.
    if (command.isEmpty() || !s_.programs->StartDetached(command))
        s_.messages.Information(&window_, RemoteSupportUnavailableText());
}

void MainCommands::ShowPageForm(StorePageForm* form, const QUrl& page)
{
    // A null form means the item shows nothing.
    if (form)
        form->ShowPage(page);
}

void MainCommands::Contact1Click()
{
    const TUser* user = s_.global.CurrentUser.get();
    ContactDetails details;
    // Email and user name are filled only for a signed-in user; device id and version are always
    // sent.
    if (user) {
        details.email = user->Email;
        details.userName = user->UserName;
    }
    details.deviceId = s_.global.DeviceId;
    details.appVersion = GetFileVersion();
    ShowPageForm(pages_.contact, ContactPageUrl(s_.deployment.partnerHost, details));
}

void MainCommands::MySubscliption1Click()
{
    const std::string token = s_.global.CurrentUser ? s_.global.CurrentUser->Token : std::string();
    ShowPageForm(pages_.subscription, SubscriptionPageUrl(s_.deployment.storeWebHost, token));
}

void MainCommands::MyPrivilage1Click()
{
    // The privilege form gets an empty QUrl.
    ShowPageForm(pages_.privilege, QUrl());
}

void MainCommands::ProfileDialogClosed()
{
    const std::string name = s_.global.CurrentUser ? s_.global.CurrentUser->DisplayName : std::string();
    // With nobody signed in, the name is empty and the caption reads "Quillby E-Library - 's
    // shelf".
    window_.setWindowTitle(QStringLiteral("Quillby E-Library - ") + Q(name) + QStringLiteral("'s shelf"));
    ResetAwayTicks();
}

void MainCommands::ResetAwayTicks()
{
    s_.state.Foreground.Reset();
}

}  // namespace quillby
