// Command, pane and resource identifiers shared by the view, the frame and the
// command table.
#pragma once

constexpr unsigned ID_SEPARATOR = 0;
constexpr unsigned IDR_MAINFRAME = 128;
constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDD_OPTIONS = 310;

constexpr unsigned ID_FILE_NEW = 57600;
constexpr unsigned ID_FILE_OPEN = 57601;
constexpr unsigned ID_FILE_SAVE_AS = 57604;
constexpr unsigned ID_APP_EXIT = 57665;
constexpr unsigned ID_APP_ABOUT = 57664;
constexpr unsigned ID_EDIT_UNDO = 57643;
constexpr unsigned ID_EDIT_REDO = 57644;
constexpr unsigned ID_EDIT_CLEAR = 57632;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_SELECT_ALL = 57642;
constexpr unsigned ID_NEXT_PANE = 57680;
constexpr unsigned ID_PREV_PANE = 57681;
constexpr unsigned ID_VIEW_TOOLBAR = 59392;
constexpr unsigned ID_VIEW_STATUS_BAR = 59393;
// The help command (F1): the Help window with keys, mouse and formats.
constexpr unsigned ID_HELP = 57670;

constexpr unsigned ID_GAME_OPTIONS = 32772;
constexpr unsigned ID_GAME_RUNSTOP = 32773;
constexpr unsigned ID_GAME_SINGLESTEP = 32774;
constexpr unsigned ID_VIEW_FULLSCREEN = 32788;
constexpr unsigned ID_INDICATOR_GENERATION = 32789;
constexpr unsigned ID_INDICATOR_POPULATION = 32790;
constexpr unsigned ID_VIEW_POPULATIONCHART = 32791;
// Zoom, pan, drawing and speed commands.
constexpr unsigned ID_VIEW_ZOOMIN = 32820;
constexpr unsigned ID_VIEW_ZOOMOUT = 32821;
constexpr unsigned ID_VIEW_FIT = 32822;
// Framing the live cells, and the grid lines between cells.
constexpr unsigned ID_VIEW_FITPATTERN = 32826;
constexpr unsigned ID_VIEW_GRIDLINES = 32827;
constexpr unsigned ID_GAME_RESET = 32823;
constexpr unsigned ID_GAME_FASTER = 32824;
constexpr unsigned ID_GAME_SLOWER = 32825;
// Selection, floating paste, rotate and flip.
constexpr unsigned ID_FILE_PATTERN_INFO = 32860;
constexpr unsigned ID_EDIT_SELECT_MODE = 32840;
constexpr unsigned ID_EDIT_REMOVE_SELECTION = 32841;
constexpr unsigned ID_EDIT_CLEAR_OUTSIDE = 32842;
constexpr unsigned ID_EDIT_FILL_RANDOM = 32843;
constexpr unsigned ID_EDIT_ROTATE_CLOCKWISE = 32844;
constexpr unsigned ID_EDIT_ROTATE_ANTICLOCKWISE = 32845;
constexpr unsigned ID_EDIT_FLIP_LEFT_RIGHT = 32846;
constexpr unsigned ID_EDIT_FLIP_TOP_BOTTOM = 32847;
constexpr unsigned ID_EDIT_PASTE_NEW_GAME = 32848;
constexpr unsigned ID_EDIT_PASTE_MODE_OR = 32849;
constexpr unsigned ID_EDIT_PASTE_MODE_COPY = 32850;
constexpr unsigned ID_EDIT_PASTE_MODE_XOR = 32851;

// View flags (CChildView::m_nViewFlags, stored as "View").
constexpr int kViewFlagToolBar = 1;
constexpr int kViewFlagStatusBar = 2;
constexpr int kViewFlagChart = 4;
constexpr int kDefaultViewFlags = 3;
