// The Qt implementation of the clipboard.
#include "platform/qt/qt_clipboard.h"

#include "platform/qt/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QPointer>

namespace
{
class CQtClipboard final : public CClipboard
{
public:
    [[nodiscard]] bool HasText() const override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr)
            return false;
        // Asking another program what it offers is a round trip to it, and
        // the update passes ask after every key: the answer is kept until the
        // clipboard changes.
        if (m_pWatched != clipboard)
        {
            m_pWatched = clipboard;
            m_bKnown = false;
            QObject::connect(clipboard, &QClipboard::dataChanged, clipboard,
                             [this] { m_bKnown = false; });
        }
        if (!m_bKnown)
        {
            const QMimeData* data = clipboard->mimeData();
            m_bHasText = data != nullptr && data->hasText();
            m_bKnown = true;
        }
        return m_bHasText;
    }

    [[nodiscard]] QString GetText() const override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard == nullptr ? QString() : clipboard->text();
    }

    void SetText(const QString& text) override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard != nullptr)
            clipboard->setText(text);
    }

private:
    // The clipboard whose changes are watched (a new application brings a
    // new one).
    mutable QPointer<QClipboard> m_pWatched;
    mutable bool m_bKnown = false;
    mutable bool m_bHasText = false;
};
} // namespace

CClipboard& QtClipboard()
{
    static CQtClipboard clipboard;
    return clipboard;
}
