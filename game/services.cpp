/*
 * Wires up the tick clock, the prompts, a modal dialog runner and the clipboard for the view and
 * frame, leaving the other members at their defaults.
 */
#include "game/services.h"

#include "game/options_dlg.h"
#include "platform/base/tick_clock.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_user_prompts.h"

#include <QDialog>

CServices QtServices()
{
    CServices services;
    services.tickCount = &GetTickCount64;
    services.pPrompts = &QtUserPrompts();
    services.runModal = [](QDialog& dialog)
    { return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL; };
    services.pClipboard = &QtClipboard();
    return services;
}
