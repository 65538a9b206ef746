#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "app/reading/ReadingPorts.h"
#include "app/reading/lite/LiteReaderRules.h"
#include "core/util/OutsideLibrary.h"

class QAction;
class QString;
class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class IActiveWindow;
class ILiteBookRow;
class IMessageBoxes;
class IOpenBookQuery;
class IUserRow;
class LiteModeHintPanel;
class TGlobal;
class TaskPool;
class UiTasks;

// The program's side of the lite reader and the media viewer, two outside libraries with windows
// of their own: starting and closing them, the lite-mode setting and switch, the hint on the
// page-image screen, and the timer that hands a book back to the normal reader when the lite
// reader asks for it (it reports only through users.lite_mode and users.mode_switching).
class LiteReaderChannel : public QObject, public ILiteReader {
    Q_OBJECT
public:
    struct Services {
        IUserRow& users;
        ILiteBookRow& books;
        TGlobal& global;
        IMessageBoxes& messages;
        IPdfReading& pdf;
        IActiveWindow& activeWindow;
        // Where the start page is asked when synchronisation is on; without a pool the local page is used.
        TaskPool* pool = nullptr;
        IOpenBookQuery* store = nullptr;
        BackgroundWork* work = nullptr;
        // The owner of the messages.
        QWidget* owner = nullptr;
    };
    struct Places {
        std::string libraryFolder;  // the program folder's lib/
        std::string resourceFolder;  // ends in '/'
        std::string databasePath;
        std::string storeWebHost;
    };

    // The message shown whenever a library cannot be loaded or its call fails.
    static QString FixedMessage();

    LiteReaderChannel(Services services, Places places, QTimer& switchTimer, QAction& liteModeItem,
                      QObject* parent = nullptr);
    ~LiteReaderChannel() override;

    // ILiteReader
    bool LiteModeOn() override;
    void OpenInLiteReader(const std::string& bookId) override;
    void CloseLiteReader() override;
    void CloseMediaViewer() override;
    void OpenedInBookView() override;

    // The page-image screen's reader panel, where the hint shows (bottom-left, over the view).
    void SetReaderPanel(QWidget* readerPanel);
    bool HintShowing() const;

public slots:
    // The page-image toolbar's "Switch to Lite Mode".
    void SwitchToLiteModeBtnClick();
    // The page-image toolbar's "Open mulimedia".
    void RzBmpButtonOpenStructClick();
    void OnSwitchToNormalModeTimerTicked();
    // The Settings item "liteModeMenuItem"; the book that is open stays open.
    void liteModeMenuItemClick(bool checked);
    void ShowLiteModeHint(bool countIt);
    void OnLiteModeHintImgClicked();
    // The hint's close button, and any click on the book view.
    void OnLiteModeHintImgClosed();

signals:
    // The book's last_open_date was written: a shelf sorted by recent activity re-sorts.
    void LastOpenDateWritten(const QString& bookId);
    // An opening in the lite reader went as far as it could: the library was called (or was
    // missing, and the message shown).
    void LiteReaderOpeningDone();

protected:
    // While the hint shows, a click anywhere on the reader panel outside it hides it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The values of the book's rows; the store is asked (when on) for the page to open at.
    void StartLiteReader(const LiteBookValues& values, int pageToOpenAt);
    LiteBookValues ReadValues(const std::string& bookId);
    void SwitchTick();
    void ShowFixedMessage();
    void SetLiteMode(bool on);

    Services services_;
    Places places_;
    QTimer& switchTimer_;
    QAction& liteModeItem_;
    OutsideLibrary liteLibrary_;
    OutsideLibrary mediaLibrary_;
    std::unique_ptr<UiTasks> tasks_;
    // The book last handed to the lite reader; the switch back reopens it.
    std::string liteBookId_;
    // Counts openings, so a late store reply for an earlier one is dropped.
    unsigned openingSerial_ = 0;
    QPointer<QWidget> readerPanel_;
    QPointer<LiteModeHintPanel> hint_;
};

}  // namespace quillby
