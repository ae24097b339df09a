// The About box: the application icon, "Brimora, Version 1.0" and OK.
#pragma once

#include "game/services.h"

#include <QDialog>

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    // DoModal runs the box through `runModal`.
    explicit CAboutDlg(QWidget* parent = nullptr, CModalRunner runModal = QtServices().runModal);
    Q_DISABLE_COPY_MOVE(CAboutDlg)

    // Runs the box modally through the runner; IDOK or IDCANCEL.
    int DoModal();

private:
    CModalRunner m_runModal;
};
