#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "app/shelf/ShelfPorts.h"

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quillby {

class IAddCollectionDialog;
class ILanguage;
class IMessageBoxes;
class LocalDatabase;
class ShelfPort;
class TGlobal;
struct MainWindowState;

// The collection group on the shelf's left column, its three menus kept in step with it (the Move
// to button's Collection1, the context menu's MovetoCollection1 and My Book's Collection2), All
// Books, and the counted captions of both button groups. Index 0 of the group and of each menu is
// My Shelf; index i > 0 is rows()[i - 1].
class CollectionsArea : public QObject, public ICollections {
    Q_OBJECT
public:
    struct Services {
        const LocalDatabase& database;
        TGlobal& global;
        ILanguage& language;
        IMessageBoxes& messages;
        IAddCollectionDialog& dialog;
        ShelfPort& shelf;
        IShelfCovers& covers;
        MainWindowState& state;
        // ButtonSyncClick: leaving My Cloud brings books restored there onto the shelf.
        std::function<void()> syncNow;
        // Arms TimerSyncMyBook.
        std::function<void()> armSyncTimer;
        // The library group's second button.
        std::function<void()> showMyCloud;
        // The window's outer height, which the group's height follows.
        std::function<int()> windowHeight;
    };

    CollectionsArea(Services services, QObject* parent = nullptr);
    ~CollectionsArea() override;

    void SetUpCollections(const std::vector<CollectionRow>& rows) override;
    void SelectLibraryItem(int index) override;
    void SelectCollectionButton(int index) override;
    // The counted captions of both button groups; they follow every change of the shelf once it
    // is set up.
    void UpdateShelfCaptions();
    void CollectionStored(const CollectionRow& row, bool created) override;
    // The language changed: the library buttons and My Shelf in its words, All Books keeping its
    // count until the counts are made again.
    void LanguageChanged();
    // A sign-out: no collection of the user who left, and no count of theirs, stays on the window;
    // the buttons read as before the first sign-in.
    void SignedOut();

    // Handlers.
    void ButtonAddCollectionClick();
    void Rename1Click();
    void Delete1Click();
    void PopupMenuCollectionPopup();
    void ComboBoxCollectionChange(int index);
    void ButtonGroupCollectionItems0Click();
    void AllBooksButtonGroupLibraryItemsClick();
    void ShowCollectionFromMenu(const QAction* item);
    // The edit group's Move to: on the thumbnail page the collection menu for the selected books.
    void ButtonToArchiveClick();

    // The button the collection popup menu acts on (CollectionPopupIndex).
    void SetPopupIndex(int index) { popupIndex_ = index; }
    const std::vector<CollectionRow>& Rows() const { return rows_; }
    int SelectedCollection() const { return selectedCollection_; }

private:
    // The library's two buttons, My Shelf, the menus and the handlers, in the places the shelf gives.
    void BuildControls();
    std::string UserName() const;
    bool ThumbnailMode() const;
    int Page() const;
    QPushButton* MakeButton(QWidget* column, int index);
    void AppendCollection(const CollectionRow& row);
    void AddMenuItems(const CollectionRow& row);
    void RemoveAt(int index);
    void RenameAt(int index, const std::string& name);
    // The group's height from the window and the number of buttons.
    void FitGroup();
    void FitGroup(int windowHeight);
    // The group fits and the parent items are enabled.
    void FitGroupAndEnableMenus();
    void ShowFilter(long long collectionId);

    Services s_;
    std::vector<CollectionRow> rows_;
    QGroupBox* groupBox_ = nullptr;
    QWidget* group_ = nullptr;
    QVBoxLayout* groupLayout_ = nullptr;
    QVBoxLayout* libraryLayout_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::vector<QPushButton*> libraryButtons_;
    QMenu* popupMenuMove_ = nullptr;
    QMenu* collection1_ = nullptr;  // under PopupMenuMove
    QMenu* movetoCollection1_ = nullptr;  // in the shelf's context menu
    QMenu* collection2_ = nullptr;  // in My Book
    QMenu* popupMenuCollection_ = nullptr;
    QAction* rename1_ = nullptr;
    QAction* delete1_ = nullptr;
    int popupIndex_ = 0;
    int selectedCollection_ = -1;
};

}  // namespace quillby
