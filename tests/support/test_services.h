// Fakes of the services that the view and the frame are given, for their
// tests: a clock that moves only when told, scripted prompts, a profile in a
// temporary INI file, a message bar that records, a count of the idle-time
// updates, a modal runner that the test sets (unset, it cancels at once;
// no window ever opens) and a clipboard in memory. Services() hands them in; this object must
// outlive the view or the frame that got them.
//
//     CTestServices fakes;
//     CChildView view(nullptr, fakes.Services());
//     fakes.m_now += 400;
//     view.OnTimer(0);
#pragma once

#include "game/services.h"
#include "support/fake_clipboard.h"
#include "support/game_message_bar.h"
#include "support/scripted_prompts.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

class CTestServices
{
public:
    explicit CTestServices(std::uint64_t now = 1000) : m_now(now) {}
    CTestServices(const CTestServices&) = delete;
    CTestServices& operator=(const CTestServices&) = delete;

    // The services over these fakes; the message bar is m_bar, or none when
    // bWithMessageBar is false.
    [[nodiscard]] CServices Services(bool bWithMessageBar = true);

    // The profile the services store in: an INI file in m_home.
    [[nodiscard]] QString ProfilePath() const;
    [[nodiscard]] CProfile Profile() const { return CProfile(ProfilePath()); }

    QTemporaryDir m_home;
    std::uint64_t m_now;
    CScriptedPrompts m_prompts;
    CTestMessageBar m_bar;
    int m_nIdleUpdates = 0;
    CModalRunner m_runModal;
    CFakeClipboard m_clipboard;
};
