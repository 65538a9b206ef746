/*
 * Puts the chosen language's captions on the main window's menus and controls. kRows pairs a
 * caption word with a control's object name. ApplyMainCaptions looks up each row's text and offers
 * it to the window's parts until one claims that control. ApplyShelfCaptions sets the captions of
 * the shelf's two toggling buttons from the current state and refills the sort box in the same
 * language.
 */
#include "app/mainwindow/MainLanguage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QSignalBlocker>

#include "app/seams/AppServices.h"
#include "app/widgets/Captions.h"
#include "app/widgets/Text.h"

namespace quillby {
namespace {

// Several rows share a word (View, ZoomIn, ZoomOut, NextChapter, MoveToCloud) because more than
// one control carries that caption. The control names are what the parts match against.
constexpr CaptionRow kRows[] = {
    {"Account", "Setting1"},
    {"MySub", "MySubscliption1"},
    {"Privilege", "MyPrivilage1"},
    {"EditProfile", "EditProfile1"},
    {"ChangePass", "ChangePassword1"},
    {"ConnectFB", "fbconnect_menuitem"},
    {"Logout", "Logout1"},
    {"MyBook", "Book1"},
    {"AllBook", "MyShelf2"},
    {"SortBook", "Sortby1"},
    {"SortRecent", "RecentActivity1"},
    {"SortTitle", "Title1"},
    {"SortAuthor", "Author1"},
    {"SortPub", "Publisher1"},
    {"SortCat", "Category1"},
    {"Collections", "Collection2"},
    {"SyncBook", "Sync1"},
    {"View", "View1"},
    {"ZoomIn", "Z1"},
    {"ZoomOut", "Zoomout1"},
    {"FitWidth", "Fittowidth1"},
    {"FitHeight", "Fittoheight1"},
    {"SingleP", "Singlepage1"},
    {"DoubleP", "Twopage1"},
    {"DayMode", "Daymode1"},
    {"NightMode", "Nightmode1"},
    {"SepiaMode", "Sepiamode1"},
    {"View", "EpubView"},
    {"FullScreen", "FullscreenF111"},
    {"ZoomIn", "Zoomin2"},
    {"ZoomOut", "Zoomout3"},
    {"PreviousChapter", "PreviousChapterKeyLeft1"},
    // The pop-up menu's item, and the View menu's beside its neighbours.
    {"NextChapter", "NextChapterKeyright1"},
    {"NextChapter", "NextChapterKeyright2"},
    {"DayMode", "DaymodeD2"},
    {"NightMode", "NightMode2"},
    {"SepiaMode", "SepiaMode2"},
    {"TOC", "Contenttable1"},
    {"Settings", "Settings1"},
    {"LiteMode", "liteModeMenuItem"},
    {"SyncLastRead", "syncLastReadMenuItem"},
    {"Help", "Help1"},
    {"ContactUs", "Contact1"},
    {"RemoteSupport", "Remotesupport1"},
    {"FBPage", "visitFacebookpage1"},
    {"About", "About1"},
    {"CheckUpdate", "Update1"},
    {"EditBook", "GroupBoxEdit"},
    {"MoveTo", "ButtonToArchive"},
    {"MoveToCloud", "moveToCloudPopUpMenuMyShelfItem"},
    {"MoveToCloud", "moveToCloudGroupBoxBtn"},
    {"ViewBy", "GroupBoxView"},
    {"Library", "GroupBox1"},
    {"Collection", "GroupBoxCollection"},
    {"Add", "LabelAdd"},
    {"Sync", "ButtonSync"},
    {"ELibrary", "ButtonWebsite"},
    {"Open", "Open1"},
    {"Download", "Download1"},
    {"CancelDownload", "CancelDownload1"},
    {"MoveToCollection", "MovetoCollection1"},
    {"ShareFB", "ShareToFacebook_MenuItem"},
    {"AddReview", "AddReviewRating_MenuItem"},
    {"BuyThis", "BuythisBook_MenuItem"},
};

// Converts the language's caption for a word to a QString. The word is copied into a std::string
// for the lookup.
QString Text(ILanguage& language, std::string_view word)
{
    return Q(language.Caption(std::string(word)));
}

}  // namespace

std::span<const CaptionRow> MainCaptionRows()
{
    return kRows;
}

void ApplyMainCaptions(std::span<ICaptioned* const> parts, ILanguage& language)
{
    // The text is looked up once per row, so a word that appears on two rows is looked up twice.
    for (const CaptionRow& row : kRows) {
        const QString text = Text(language, row.word);
        for (ICaptioned* part : parts) {
            // The first part that claims the control ends the search. A name that two parts hold
            // is captioned only in the first, and a name no part holds is skipped.
            if (part->SetCaption(row.control, text))
                break;
        }
    }
}

void ApplyShelfCaptions(const ShelfCaptionControls& shelf, ILanguage& language, const ShelfCaptionState& state)
{
    // Each control is optional; a null one is left alone. The button texts follow the state, for
    // example "Done" while in edit mode.
    if (shelf.edit)
        shelf.edit->setText(Text(language, state.editMode ? "Done" : "Edit"));
    if (shelf.selectAll)
        shelf.selectAll->setText(Text(language, state.allSelected ? "DeSelect" : "SelectAll"));

    if (QComboBox* sort = shelf.sortBox) {
        // Refilling is not a sort command: the shelf's order stays as it is.
        const QSignalBlocker quiet(sort);
        sort->clear();
        // The five words are added in a fixed order, so state.sortIndex picks the same sort in any
        // language.
        for (const char* word : {"SortRecent", "SortTitle", "SortAuthor", "SortPub", "SortCat"})
            sort->addItem(Text(language, word));
        sort->setCurrentIndex(state.sortIndex);
    }
}

}  // namespace quillby
