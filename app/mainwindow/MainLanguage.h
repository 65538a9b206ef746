#pragma once

#include <span>
#include <string_view>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace quillby {

class ICaptioned;
class ILanguage;

// One row of the window's caption table: the language file's word (key "Caption_" + word) and the
// object name of the control it captions. One word may feed several controls.
struct CaptionRow {
    std::string_view word;
    std::string_view control;
};

// The rows that copy a caption as it is, in the order they are applied.
std::span<const CaptionRow> MainCaptionRows();

// Applies the copy rows to the menus, actions, group boxes, buttons and labels of the window's
// parts, each row through the first part that has its control; a missing key gives an empty
// caption, a control that does not exist (yet) is passed over.
void ApplyMainCaptions(std::span<ICaptioned* const> parts, ILanguage& language);

// The shelf's state the remaining rows follow.
struct ShelfCaptionState {
    bool editMode = false;
    bool allSelected = false;
    int sortIndex = 0;  // the sort in effect, the sort box's item to select again
};

// The shelf's controls the remaining rows caption.
struct ShelfCaptionControls {
    QAbstractButton* edit;
    QAbstractButton* selectAll;
    QComboBox* sortBox;
};

// The rows that are more than a copy: the edit buttons follow the shelf's edit state, the sort box
// is filled again and keeps the sort in effect selected (so closing stores the user's sort, not
// "-1"). The library and collection buttons are the collections' own.
void ApplyShelfCaptions(const ShelfCaptionControls& shelf, ILanguage& language, const ShelfCaptionState& state);

}  // namespace quillby
