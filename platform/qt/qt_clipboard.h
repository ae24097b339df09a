// The Qt clipboard behind CClipboard (platform/qt/clipboard.h).
#pragma once

class CClipboard;

// The application's clipboard (QGuiApplication::clipboard()). One object for
// the whole program; expects a QGuiApplication to exist whenever it is used.
[[nodiscard]] CClipboard& QtClipboard();
