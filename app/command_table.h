// The program's command vocabulary: for every command id its menu entry, keys,
// toolbar button, status-bar prompt and tooltip, and which class carries it
// out. The frame builds its menus, toolbar and actions from this table.
#pragma once

#include <QKeySequence>

#include <span>

enum class CMenuId
{
    None, // no menu entry (a key only)
    File,
    Edit,
    View,
    Game,
    Help,
};

// Who answers a command; None means no class handles it, so the command is
// shown disabled and its keys have no effect.
enum class CHandler
{
    None,
    View,
    Frame,
    Application,
};

struct CCommandInfo
{
    unsigned nID;
    CMenuId menu;
    const char* pszMenuText; // "&New"; null when there is no menu entry
    bool bSeparatorBefore;   // a menu separator goes before the entry
    int nImage;              // index of the toolbar image, or -1 for no button
    const char* pszPrompt;   // status-bar prompt; may be null
    const char* pszToolTip;  // tooltip; may be null
    CHandler handler;
    bool bCheckable; // an update handler sets a check mark
    std::span<const QKeyCombination> keys;
    // The title of the submenu of `menu` the entry goes into; null for none.
    const char* pszSubmenu = nullptr;
};

// The commands in menu order (which is also the order of the table).
std::span<const CCommandInfo> CommandTable();
// The entry of `id`, or null.
const CCommandInfo* FindCommand(unsigned id);

// Toolbar layout: command ids in button order, ID_SEPARATOR for a separator.
std::span<const unsigned> ToolBarButtons();

// Top-level menu titles in order, paired with their menu ids.
struct CMenuTitle
{
    CMenuId menu;
    const char* pszTitle;
};
std::span<const CMenuTitle> MenuTitles();

// Status-bar panes in order: the message pane, generation, population.
std::span<const unsigned> StatusIndicators();
