#pragma once

#include <memory>
#include <string>

class QAction;
class QTimer;
class QWidget;

namespace quillby {

class BackgroundWork;
class DeployedStoreClient;
class IActiveWindow;
class ILiteBookRow;
class ILiteReader;
class IMessageBoxes;
class IOpenBookQuery;
class IPdfReading;
class IUserRow;
class LiteReaderChannel;
class TGlobal;
class TaskPool;

// The lite reader channel over the program's database, store client and main window.
class LiteReaderLinks {
public:
    struct Links {
        IUserRow& users;
        TGlobal& global;
        IMessageBoxes& messages;
        IPdfReading& pdf;
        TaskPool& pool;
        DeployedStoreClient& store;
        BackgroundWork& work;
        std::string databasePath;
        QWidget* mainWindow = nullptr;  // the owner of the messages, whose activity the timer watches
    };
    LiteReaderLinks(Links links, QTimer& switchTimer, QAction& liteModeItem);
    ~LiteReaderLinks();

    LiteReaderChannel& Channel() { return *channel_; }
    ILiteReader& Reader();

private:
    std::unique_ptr<ILiteBookRow> books_;
    std::unique_ptr<IOpenBookQuery> openBook_;
    std::unique_ptr<IActiveWindow> activeWindow_;
    std::unique_ptr<LiteReaderChannel> channel_;
};

}  // namespace quillby
