// The About box: the application icon, "Brimora, Version 1.0" and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(CAboutDlg)

    // Runs the box modally (or through the test hook) and returns its result.
    int DoModal();

    // Tests: when set, DoModal calls this with the box instead of running it.
    static void SetModalHookForTesting(int (*hook)(CAboutDlg&));
};
