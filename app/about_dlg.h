// The About box: the application icon, "Brimora, Version 1.0", the details
// (full version, the Qt version the program runs on and was built with, the
// licence, where the settings are stored) and OK. Its size is fixed.
#pragma once

#include "game/services.h"

#include <QDialog>

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    // DoModal runs the box through `runModal`; `settingsLocation` is where
    // the settings are stored (CProfile::Location).
    explicit CAboutDlg(QWidget* parent = nullptr, CModalRunner runModal = QtServices().runModal,
                       const QString& settingsLocation = CProfile().Location());
    Q_DISABLE_COPY_MOVE(CAboutDlg)

    // Runs the box modally through the runner; IDOK or IDCANCEL.
    int DoModal();

    // The details lines for the settings at `settingsLocation`.
    [[nodiscard]] static QString DetailsText(const QString& settingsLocation);

private:
    CModalRunner m_runModal;
};
