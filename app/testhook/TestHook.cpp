#include "app/testhook/TestHook.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "app/testhook/ControlChecks.h"
#include "app/testhook/LineSocketServer.h"
#include "app/widgets/Text.h"
#include "app/widgets/ViewInspection.h"
#include "engines/browser/BrowserViews.h"

namespace quillby {

namespace {

// A widget by its object name: the one shown when there is one, else a hidden one (for reading
// its state only).
QWidget* FindWidget(const QString& name)
{
    QWidget* hidden = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() != name)
            continue;
        if (widget->isVisible())
            return widget;
        if (!hidden)
            hidden = widget;
    }
    return hidden;
}

// A menu item by its object name, wherever it was added.
QAction* FindAction(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        for (QAction* action : widget->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

QString Escape(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

QString TextOf(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->currentText();
    return widget->windowTitle();
}

QMessageBox* VisibleMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs after the answer went out: a click may open a modal loop.
void Later(QObject* context, std::function<void()> action)
{
    QTimer::singleShot(0, context, std::move(action));
}

}  // namespace

TestHook* TestHook::CreateIfRequested(QObject* parent)
{
    const QString path = qEnvironmentVariable("QUILLBY_TEST_HOOK");
    if (path.isEmpty())
        return nullptr;
    if (const QString refusal = RefusalFor(path); !refusal.isEmpty()) {
        std::fprintf(stderr, "Test hook not started: %s\n", qUtf8Printable(refusal));
        return nullptr;
    }
    return new TestHook(path, parent);
}

QString TestHook::RefusalFor(const QString& path)
{
    // A relative name would land in the system's temporary folder, and an existing file would be
    // replaced by the socket.
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("QUILLBY_TEST_HOOK must be an absolute path");
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return QStringLiteral("something already exists at QUILLBY_TEST_HOOK");
    return {};
}

TestHook::TestHook(const QString& path, QObject* parent) : QObject(parent)
{
    server_ = new LineSocketServer(
        path, [this](const QByteArray& line) { return Escape(Handle(QString::fromUtf8(line))).toUtf8(); }, this);
    if (!server_->Listening())
        std::fprintf(stderr, "Test hook not started: cannot listen at %s\n", qUtf8Printable(path));
}

void TestHook::Trace(const QString& line)
{
    trace_.append(line);
}

QString TestHook::Handle(const QString& line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    const QString name = line.section(QLatin1Char(' '), 1, 1);
    const QString rest = line.section(QLatin1Char(' '), 2);

    if (command == QLatin1String("trace"))
        return trace_.join(QLatin1Char('|'));
    if (command == QLatin1String("state"))
        return stateSource_ ? QString::fromStdString(stateSource_()) : QStringLiteral("none");
    if (command == QLatin1String("msgbox")) {
        QMessageBox* box = VisibleMessageBox();
        return box ? box->property("quillbyText").toString() : QString();
    }
    if (command == QLatin1String("msgbox-ok")) {
        QMessageBox* box = VisibleMessageBox();
        if (!box)
            return QStringLiteral("ERR no message box");
        Later(box, [box] { box->done(QMessageBox::Ok); });
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("msgbox-yes")) {
        QMessageBox* box = VisibleMessageBox();
        if (!box)
            return QStringLiteral("ERR no message box");
        Later(box, [box] { box->done(QMessageBox::Yes); });
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("menu") || command == QLatin1String("checked") ||
        command == QLatin1String("caption")) {
        QAction* action = FindAction(name);
        if (!action)
            return QStringLiteral("ERR no action");
        if (command == QLatin1String("checked"))
            return action->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        if (command == QLatin1String("caption"))
            return action->text();
        if (const QString refusal = UnreachableBecause(*action); !refusal.isEmpty())
            return refusal;
        Later(action, [action] { action->trigger(); });
        return QStringLiteral("OK");
    }

    QWidget* widget = FindWidget(name);
    if (command == QLatin1String("find"))
        return widget ? QStringLiteral("1") : QStringLiteral("0");
    if (!widget)
        return QStringLiteral("ERR no widget ") + name;
    if (command == QLatin1String("text"))
        return TextOf(widget);
    if (command == QLatin1String("enabled"))
        return widget->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    if (command == QLatin1String("visible"))
        return widget->isVisible() ? QStringLiteral("1") : QStringLiteral("0");
    if (command == QLatin1String("type")) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (!edit)
            return QStringLiteral("ERR not an edit box");
        // As a user would: the box gets the focus (its enter handler runs), then the text.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &focusIn);
        edit->setText(rest);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &focusOut);
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("where"))
        return PlaceOnScreen(*widget, rest);
    if (command == QLatin1String("reachable")) {
        const QString refusal = UnreachableBecause(*widget);
        return refusal.isEmpty() ? QStringLiteral("1") : refusal;
    }
    if (command == QLatin1String("click")) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (!button)
            return QStringLiteral("ERR not a button");
        if (const QString refusal = UnreachableBecause(*button); !refusal.isEmpty())
            return refusal;
        Later(button, [button] { button->click(); });
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("key")) {
        Later(widget, [widget, rest] {
            const int key = rest == QLatin1String("enter") ? Qt::Key_Return : Qt::Key_Escape;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        });
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("rows")) {
        // A list's rows, columns joined by "|", rows by ";".
        auto* tree = qobject_cast<QTreeWidget*>(widget);
        if (!tree)
            return QStringLiteral("ERR not a list");
        QStringList rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int column = 0; column < tree->columnCount(); ++column)
                cells << tree->topLevelItem(i)->text(column);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }
    if (command == QLatin1String("covers")) {
        // The cover shelf's books in shelf order, each with 1 once its files are on disk.
        auto* shelf = dynamic_cast<ICoverView*>(widget);
        if (!shelf)
            return QStringLiteral("ERR not the cover shelf");
        QStringList covers;
        for (const ICoverView::ShownBook& book : shelf->ShownBooks())
            covers << Q(book.bookId) + (book.downloaded ? QStringLiteral(":1") : QStringLiteral(":0"));
        return covers.join(QLatin1Char(','));
    }
    if (command == QLatin1String("choose")) {
        // choose <combo box> <index>: the item a user picks from the open list.
        auto* box = qobject_cast<QComboBox*>(widget);
        const int index = rest.toInt();
        if (!box || index < 0 || index >= box->count())
            return QStringLiteral("ERR not a combo box item");
        box->setCurrentIndex(index);
        emit box->activated(index);
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("pixels")) {
        // How many colours the screen shows over the widget, read from the X server's picture of
        // the screen: native windows (the book view) and browser pages count as they are drawn.
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        const QImage shot =
            widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                colours.insert(shot.pixel(x, y));
        return QString::number(colours.size());
    }
    if (command == QLatin1String("painted")) {
        // How much of the screen over the widget, read from the X server, shows what the window
        // draws there now (per mille): a window whose thread is stuck shows stale or no pixels.
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            return QStringLiteral("0");
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        const QImage shot = widget->screen()
                                ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        const QImage drawn = widget->window()
                                 ->grab(QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32)
                                 .scaled(shot.size());
        if (shot.isNull() || shot.size() != drawn.size())
            return QStringLiteral("0");
        qint64 same = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                same += shot.pixel(x, y) == drawn.pixel(x, y) ? 1 : 0;
        return QString::number(same * 1000 / (qint64(shot.width()) * shot.height()));
    }
    if (command == QLatin1String("emit")) {
        // emit <widget> <signal> <int>: what a click on a cover or a row hands on.
        const QByteArray signal = rest.section(QLatin1Char(' '), 0, 0).toLatin1();
        const int value = rest.section(QLatin1Char(' '), 1, 1).toInt();
        const bool sent =
            QMetaObject::invokeMethod(widget, signal.constData(), Qt::QueuedConnection, Q_ARG(int, value));
        return sent ? QStringLiteral("OK") : QStringLiteral("ERR no such signal");
    }
    if (command == QLatin1String("keyup")) {
        // The key release that ends typing in a box (a search starts from it).
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        return QStringLiteral("OK");
    }
    if (command == QLatin1String("js")) {
        // js <web view> <script>: the script's result as text, run in the page showing now.
        // Every browser view is a child of its widget.
        auto* view = widget->findChild<BrowserView*>();
        // The chapter view lies in a window of its own, no child widget of its browser.
        if (auto* chapters = dynamic_cast<IDetachedBrowser*>(widget); !view && chapters)
            view = chapters->DetachedView();
        if (!view)
            return QStringLiteral("ERR not a web view");
        // The answer may come after the wait gave up: it must not reach this frame then.
        auto result = std::make_shared<QString>(QStringLiteral("ERR no result"));
        QEventLoop wait;
        QPointer<QEventLoop> waiting(&wait);
        view->RunScript(rest, [result, waiting](const QVariant& value) {
            *result = value.toString();
            if (waiting)
                waiting->quit();
        });
        QTimer::singleShot(10000, &wait, &QEventLoop::quit);
        wait.exec();
        return *result;
    }
    if (command == QLatin1String("grab"))
        return widget->window()->grab().save(rest, "PNG") ? QStringLiteral("OK") : QStringLiteral("ERR grab");
    if (command == QLatin1String("close")) {
        Later(widget, [widget] { widget->window()->close(); });
        return QStringLiteral("OK");
    }
    return QStringLiteral("ERR unknown command");
}

}  // namespace quillby
