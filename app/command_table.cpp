/*
 * Holds the program's commands as constant data and hands them out as read-only views. The key
 * arrays come first because the command table refers to them; the table then joins each command's
 * id to its menu, texts, handler and keys. The toolbar list names commands by id and the menu
 * titles by the menu values of the table, so FindCommand leads from a toolbar id to its entry. The
 * arrays have static storage: the spans and pointers returned stay valid after the call, and the
 * caller frees nothing.
 */
#include "app/command_table.h"

#include "game/resource.h"

#include <algorithm>
#include <array>

namespace
{
using K = QKeyCombination;

// The compiler takes the array's type and length from the initialiser, so a key can be added
// without changing a count. The table's text for New names no key, unlike the one for Open.
constexpr std::array kNewKeys{K(Qt::CTRL, Qt::Key_N)};
constexpr std::array kOpenKeys{K(Qt::CTRL, Qt::Key_O)};
// Ctrl+S belongs to Save As, since the table has no plain Save; S without Ctrl is Select Mode.
constexpr std::array kSaveAsKeys{K(Qt::CTRL, Qt::Key_S)};
// Where a menu text in the table ends in a key, that key is written there by hand and stands first
// in its array, here Ctrl+Z. A change of the first key needs the same change in the text.
constexpr std::array kUndoKeys{K(Qt::CTRL, Qt::Key_Z), K(Qt::ALT, Qt::Key_Backspace)};
// Shift+Ctrl+Z differs from Undo's Ctrl+Z by Shift alone, so a match has to compare the modifiers
// as well as the key.
constexpr std::array kRedoKeys{K(Qt::CTRL, Qt::Key_Y), K(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)};
// Ctrl with the key that carries '+' and '=' on most layouts, and the keypad's.
constexpr std::array kZoomInKeys{K(Qt::Key_BracketRight), K(Qt::CTRL, Qt::Key_Equal),
                                 K(Qt::CTRL, Qt::Key_Plus), K(Qt::CTRL | Qt::SHIFT, Qt::Key_Plus),
                                 K(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)};
// No Shift variant, unlike Zoom In: '-' is typed without Shift on most layouts, whereas '+' often
// needs it.
constexpr std::array kZoomOutKeys{K(Qt::Key_BracketLeft), K(Qt::CTRL, Qt::Key_Minus),
                                  K(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)};
constexpr std::array kFitKeys{K(Qt::Key_Home)};
constexpr std::array kFitPatternKeys{K(Qt::SHIFT, Qt::Key_Home)};
constexpr std::array kResetKeys{K(Qt::CTRL, Qt::Key_R)};
// '+' typed with Shift on the main block or on the keypad, and '=' (the same
// key without Shift on most layouts).
constexpr std::array kFasterKeys{K(Qt::Key_Plus), K(Qt::SHIFT, Qt::Key_Plus),
                                 K(Qt::KeypadModifier, Qt::Key_Plus), K(Qt::Key_Equal)};
// Plain '-' is Slower and Ctrl with '-' is Zoom Out, so only the modifier separates them. Qt marks
// a keypad key with KeypadModifier, which is why the keypad's '-' needs an entry of its own.
constexpr std::array kSlowerKeys{K(Qt::Key_Minus), K(Qt::KeypadModifier, Qt::Key_Minus)};
// Shift+Delete belongs with Ctrl+Insert and Shift+Insert below, the older set of clipboard keys.
// Delete alone is in none of these arrays, and Clear has an empty key list.
constexpr std::array kCutKeys{K(Qt::CTRL, Qt::Key_X), K(Qt::SHIFT, Qt::Key_Delete)};
constexpr std::array kCopyKeys{K(Qt::CTRL, Qt::Key_C), K(Qt::CTRL, Qt::Key_Insert)};
constexpr std::array kPasteKeys{K(Qt::CTRL, Qt::Key_V), K(Qt::SHIFT, Qt::Key_Insert)};
constexpr std::array kPasteNewGameKeys{K(Qt::CTRL | Qt::SHIFT, Qt::Key_V)};
constexpr std::array kSelectModeKeys{K(Qt::Key_S)};
constexpr std::array kSelectAllKeys{K(Qt::CTRL, Qt::Key_A)};
constexpr std::array kRemoveSelectionKeys{K(Qt::CTRL | Qt::SHIFT, Qt::Key_A)};
// '>' and '<', typed with Shift on most layouts.
constexpr std::array kRotateClockwiseKeys{K(Qt::Key_Greater), K(Qt::SHIFT, Qt::Key_Greater)};
constexpr std::array kRotateAnticlockwiseKeys{K(Qt::Key_Less), K(Qt::SHIFT, Qt::Key_Less)};
// The letter with or without Shift, as the menu's capital suggests either.
constexpr std::array kFlipLeftRightKeys{K(Qt::Key_X), K(Qt::SHIFT, Qt::Key_X)};
// Ctrl+Y is Redo, so the flip takes Y with Shift or with no modifier, but not with Ctrl.
constexpr std::array kFlipTopBottomKeys{K(Qt::Key_Y), K(Qt::SHIFT, Qt::Key_Y)};
// Ctrl+C is Copy, so the chart takes C without a modifier. Shift+C is not listed, unlike the
// shifted letters of the two flips.
constexpr std::array kChartKeys{K(Qt::Key_C)};
// F11 as on other desktop programs, besides the Esc of the menu text.
constexpr std::array kFullScreenKeys{K(Qt::Key_Escape), K(Qt::Key_F11)};
constexpr std::array kExitKeys{K(Qt::CTRL, Qt::Key_Q)};
constexpr std::array kHelpKeys{K(Qt::Key_F1)};
// Enter on the main block and on the keypad.
constexpr std::array kRunStopKeys{K(Qt::Key_Return), K(Qt::Key_Enter)};
constexpr std::array kSingleStepKeys{K(Qt::Key_Space)};
// F6 and Shift+F6 belong to the two entries that close the table. Those have no menu, null texts
// and H::None as handler, so code that walks the table must expect null texts.
constexpr std::array kNextPaneKeys{K(Qt::Key_F6)};
constexpr std::array kPrevPaneKeys{K(Qt::SHIFT, Qt::Key_F6)};

using M = CMenuId;
using H = CHandler;

// The size follows the entries (a fixed size would pad with empty entries).
const auto kCommands = std::to_array<CCommandInfo>({
    {ID_FILE_NEW, M::File, "&New", false, 0, "Create a new population", "New", H::View, false,
     kNewKeys},
    {ID_FILE_OPEN, M::File, "&Open...\tCtrl+O", false, 1, "Load a population from JSON file",
     "Load", H::View, false, kOpenKeys},
    {ID_FILE_SAVE_AS, M::File, "Save &As...", false, 2,
     "Save the population to a JSON file with a new name", "Save As", H::View, false, kSaveAsKeys},
    {ID_FILE_PATTERN_INFO,
     M::File,
     "Pattern &Info...",
     true,
     -1,
     "Show the pattern's file, size, rule, population and notes",
     "Pattern Info",
     H::View,
     false,
     {}},
    {ID_APP_EXIT, M::File, "E&xit", true, -1, "Quit the application", "Exit", H::Application, false,
     kExitKeys},
    {ID_EDIT_UNDO, M::Edit, "&Undo\tCtrl+Z", false, -1, "Undo the last action", "Undo", H::View,
     false, kUndoKeys},
    {ID_EDIT_REDO, M::Edit, "&Redo\tCtrl+Y", false, -1, "Redo the action last undone", "Redo",
     H::View, false, kRedoKeys},
    {ID_EDIT_CUT, M::Edit, "Cu&t\tCtrl+X", true, 6, "Cut the selection and put it on the Clipboard",
     "Cut", H::View, false, kCutKeys},
    {ID_EDIT_COPY, M::Edit, "&Copy\tCtrl+C", false, 7,
     "Copy the selection and put it on the Clipboard", "Copy", H::View, false, kCopyKeys},
    {ID_EDIT_PASTE, M::Edit, "&Paste\tCtrl+V", false, 8, "Insert Clipboard contents", "Paste",
     H::View, false, kPasteKeys},
    {ID_EDIT_PASTE_NEW_GAME, M::Edit, "Paste as &New Game\tShift+Ctrl+V", false, -1,
     "Start a new game from the Clipboard contents", "Paste as New Game", H::View, false,
     kPasteNewGameKeys},
    {ID_EDIT_PASTE_MODE_OR,
     M::Edit,
     "&Or",
     false,
     -1,
     "A pasted pattern adds its live cells to the cells under it",
     "Paste Or",
     H::View,
     true,
     {},
     "Paste &Mode"},
    {ID_EDIT_PASTE_MODE_COPY,
     M::Edit,
     "&Copy",
     false,
     -1,
     "A pasted pattern replaces the cells under it",
     "Paste Copy",
     H::View,
     true,
     {},
     "Paste &Mode"},
    {ID_EDIT_PASTE_MODE_XOR,
     M::Edit,
     "&Xor",
     false,
     -1,
     "A pasted pattern's live cells turn the cells under them",
     "Paste Xor",
     H::View,
     true,
     {},
     "Paste &Mode"},
    {ID_EDIT_CLEAR,
     M::Edit,
     "Cl&ear",
     true,
     -1,
     "Empty the selection, or every cell of the playfield without one",
     "Clear",
     H::View,
     false,
     {}},
    {ID_EDIT_SELECT_MODE, M::Edit, "&Select Mode\tS", true, 11,
     "Drag with the mouse to select cells instead of drawing them", "Select Mode", H::View, true,
     kSelectModeKeys},
    {ID_EDIT_SELECT_ALL, M::Edit, "Select &All\tCtrl+A", false, -1, "Select the whole playfield",
     "Select All", H::View, false, kSelectAllKeys},
    {ID_EDIT_REMOVE_SELECTION, M::Edit, "Re&move Selection\tShift+Ctrl+A", false, -1,
     "Remove the selection", "Remove Selection", H::View, false, kRemoveSelectionKeys},
    {ID_EDIT_CLEAR_OUTSIDE,
     M::Edit,
     "Clear &Outside",
     false,
     -1,
     "Empty every cell outside the selection",
     "Clear Outside",
     H::View,
     false,
     {}},
    {ID_EDIT_FILL_RANDOM,
     M::Edit,
     "&Fill Random",
     false,
     -1,
     "Fill the selection with random cells at the density of the options",
     "Fill Random",
     H::View,
     false,
     {}},
    {ID_EDIT_ROTATE_CLOCKWISE, M::Edit, "Rotate C&lockwise\t>", true, -1,
     "Turn the selection a quarter turn clockwise", "Rotate Clockwise", H::View, false,
     kRotateClockwiseKeys},
    {ID_EDIT_ROTATE_ANTICLOCKWISE, M::Edit, "Rotate A&nticlockwise\t<", false, -1,
     "Turn the selection a quarter turn anticlockwise", "Rotate Anticlockwise", H::View, false,
     kRotateAnticlockwiseKeys},
    {ID_EDIT_FLIP_LEFT_RIGHT, M::Edit, "Flip Left-&Right\tX", false, -1,
     "Mirror the selection from left to right", "Flip Left-Right", H::View, false,
     kFlipLeftRightKeys},
    {ID_EDIT_FLIP_TOP_BOTTOM, M::Edit, "Flip Top-&Bottom\tY", false, -1,
     "Mirror the selection from top to bottom", "Flip Top-Bottom", H::View, false,
     kFlipTopBottomKeys},
    {ID_VIEW_TOOLBAR,
     M::View,
     "&Toolbar",
     false,
     -1,
     "Show or hide the toolbar",
     "Toggle ToolBar",
     H::Frame,
     true,
     {}},
    {ID_VIEW_STATUS_BAR,
     M::View,
     "&Status Bar",
     false,
     -1,
     "Show or hide the status bar",
     "Toggle Status Bar",
     H::Frame,
     true,
     {}},
    {ID_VIEW_POPULATIONCHART, M::View, "&Population Chart\tC", true, 5,
     "Show or hide the Population Chart", "Population Chart", H::Frame, true, kChartKeys},
    {ID_VIEW_ZOOMIN, M::View, "Zoom I&n\t]", true, -1, "Show the cells larger", "Zoom In", H::View,
     false, kZoomInKeys},
    {ID_VIEW_ZOOMOUT, M::View, "Zoom &Out\t[", false, -1, "Show the cells smaller", "Zoom Out",
     H::View, false, kZoomOutKeys},
    {ID_VIEW_FIT, M::View, "Fit &Whole Field\tHome", false, -1, "Show the whole playfield",
     "Fit Whole Field", H::View, false, kFitKeys},
    {ID_VIEW_FITPATTERN, M::View, "Fit Patt&ern\tShift+Home", false, -1,
     "Show the live cells with a margin, as large as the window allows", "Fit Pattern", H::View,
     false, kFitPatternKeys},
    {ID_VIEW_GRIDLINES,
     M::View,
     "&Grid Lines",
     false,
     -1,
     "Show or hide the lines between cells when zoomed in",
     "Grid Lines",
     H::Frame,
     true,
     {}},
    {ID_VIEW_FULLSCREEN, M::View, "&Full Screen\tESC", true, -1, "Switch to Fullscreen mode",
     "Fullscreen", H::Frame, false, kFullScreenKeys},
    {ID_GAME_OPTIONS,
     M::Game,
     "&Options...",
     false,
     -1,
     "Change game options",
     "Options",
     H::View,
     false,
     {}},
    {ID_GAME_RUNSTOP, M::Game, "&Run/Stop\tEnter", false, 3, "Toggle Run state of the game",
     "Run/Stop", H::View, true, kRunStopKeys},
    {ID_GAME_SINGLESTEP, M::Game, "&SingleStep\tSPACE", false, 4, "Single step the game",
     "Single Step", H::View, false, kSingleStepKeys},
    {ID_GAME_RESET, M::Game, "R&eset\tCtrl+R", false, -1,
     "Return to the population the game started from", "Reset", H::View, false, kResetKeys},
    {ID_GAME_FASTER, M::Game, "&Faster\t+", true, 9, "Shorten the time between generations",
     "Faster", H::View, false, kFasterKeys},
    {ID_GAME_SLOWER, M::Game, "S&lower\t-", false, 10, "Lengthen the time between generations",
     "Slower", H::View, false, kSlowerKeys},
    {ID_HELP, M::Help, "&Keys, Mouse and Files\tF1", false, -1,
     "List the keys, the mouse actions and the pattern file formats", "Help", H::Application, false,
     kHelpKeys},
    {ID_APP_ABOUT,
     M::Help,
     "&About Brimora...",
     false,
     -1,
     "Display program information, version number and copyright",
     "About",
     H::Application,
     false,
     {}},
    {ID_NEXT_PANE, M::None, nullptr, false, -1, nullptr, nullptr, H::None, false, kNextPaneKeys},
    {ID_PREV_PANE, M::None, nullptr, false, -1, nullptr, nullptr, H::None, false, kPrevPaneKeys},
});

// Twelve commands in five groups, divided by ID_SEPARATOR. These twelve are also the entries whose
// number after the first flag runs from 0 to 11; the others have -1. The order here is independent
// of those numbers: Slower has 10 and stands before Faster with 9. The length is fixed, so it must
// change with the list: one entry too many does not compile, and one too few leaves a zero at the
// end.
constexpr std::array<unsigned, 16> kToolBar{
    ID_FILE_NEW,         ID_FILE_OPEN,       ID_FILE_SAVE_AS, ID_SEPARATOR,
    ID_GAME_RUNSTOP,     ID_GAME_SINGLESTEP, ID_SEPARATOR,    ID_VIEW_POPULATIONCHART,
    ID_SEPARATOR,        ID_EDIT_CUT,        ID_EDIT_COPY,    ID_EDIT_PASTE,
    ID_EDIT_SELECT_MODE, ID_SEPARATOR,       ID_GAME_SLOWER,  ID_GAME_FASTER,
};

// One title for each menu value the table uses, except M::None, whose two commands appear under no
// title. The letters after '&' (F, E, V, G, H) differ, so each menu keeps a mnemonic of its own.
constexpr std::array<CMenuTitle, 5> kMenus{{
    {M::File, "&File"},
    {M::Edit, "&Edit"},
    {M::View, "&View"},
    {M::Game, "&Game"},
    {M::Help, "&Help"},
}};

// The list opens with ID_SEPARATOR, which is not an indicator; generation and population follow in
// that order.
constexpr std::array<unsigned, 3> kIndicators{ID_SEPARATOR, ID_INDICATOR_GENERATION,
                                              ID_INDICATOR_POPULATION};
} // namespace

std::span<const CCommandInfo> CommandTable()
{
    return kCommands;
}

// Searches the table from the front and returns the first entry with this id, so ids have to be
// unique for later entries to be found. An id without an entry gives null, and callers that go
// through the toolbar list should deal with ID_SEPARATOR first. The pane commands are found like
// the rest, but with null texts.
const CCommandInfo* FindCommand(unsigned id)
{
    const auto it = std::find_if(kCommands.begin(), kCommands.end(),
                                 [id](const CCommandInfo& c) { return c.nID == id; });
    // The end iterator refers to no entry, so it is tested before the iterator is turned into a
    // pointer into the table.
    return it == kCommands.end() ? nullptr : &*it;
}

std::span<const unsigned> ToolBarButtons()
{
    return kToolBar;
}

std::span<const CMenuTitle> MenuTitles()
{
    return kMenus;
}

std::span<const unsigned> StatusIndicators()
{
    return kIndicators;
}
